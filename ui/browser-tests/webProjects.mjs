// The browser editor's projects in Chromium: the account's list, a new
// project saved while editing, found again after a reload, and the address
// fragment followed by the back button.
export async function webProjectsBrowserTests({ test, context, origin, expectEqual }) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.__TESSALOOM_WEB_SESSION__ = { key: () => '1:rider-1', markSignedOut() {}, markSigningOut() {} };
  });

  await test('web projects: an empty list, a new project saved while editing, kept over a reload', async () => {
    await page.goto(`${origin}/`);
    await page.getByText('No projects yet').waitFor({ timeout: 15_000 });
    expectEqual(new URL(page.url()).hash, '#projects', 'fragment of the list');
    await page.getByRole('button', { name: 'New project' }).click();
    await page.waitForFunction(() => location.hash.startsWith('#project='), null, { timeout: 15_000 });
    const projectHash = new URL(page.url()).hash;
    await page.locator('.project-title-btn').click();
    const field = page.getByRole('textbox', { name: 'Project name' });
    await field.fill('Col du Galibier');
    await field.press('Enter');
    await page.locator('.dirty-dot').waitFor({ state: 'detached', timeout: 10_000 });
    await page.reload();
    await page.locator('.project-title-btn').waitFor({ timeout: 15_000 });
    expectEqual(await page.locator('.project-title-btn').textContent(), 'Col du Galibier', 'name after a reload');
    expectEqual(new URL(page.url()).hash, projectHash, 'fragment after a reload');
  });

  await test('web projects: back to the list and the browser\'s back button reopens the project', async () => {
    const projectHash = new URL(page.url()).hash;
    await page.locator('button[title="Back to projects"]').click();
    await page.getByRole('button', { name: 'Open Col du Galibier' }).waitFor({ timeout: 15_000 });
    expectEqual(new URL(page.url()).hash, '#projects', 'fragment of the list');
    await page.goBack();
    await page.locator('.project-title-btn').waitFor({ timeout: 15_000 });
    expectEqual(new URL(page.url()).hash, projectHash, 'fragment after back');
    await page.goto(`${origin}/#project=not-here`);
    await page.getByText('This project is no longer in this browser.', { exact: false }).waitFor({ timeout: 15_000 });
    expectEqual(new URL(page.url()).hash, projectHash, 'fragment back on the open project after an unknown one');
  });
  await page.close();
}
