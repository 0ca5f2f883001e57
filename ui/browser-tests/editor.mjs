// The built editor in Chromium, with a telemetry worker that answers the
// Tracks the native reader made from the real fixtures.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';

function nativeTrack(binary, path) {
  return JSON.parse(execFileSync(binary, ['parse_telemetry', JSON.stringify({ path, gate: null })], { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'pipe'] }).toString());
}

export async function editorBrowserTests({ test, context, origin, fixtures: given, setWorker, expectEqual }) {
  // Worktrees sit one folder deeper than the main checkout.
  const fixtures = [given, resolve(import.meta.dirname, '../../../../shared/fixtures')].find((d) => existsSync(d)) ?? given;
  const binary = resolve(import.meta.dirname, '../../build/tessaloom-invoke');
  const fit = join(fixtures, 'fit', 'wahoo-elemnt-bolt_ride.fit');
  const broken = join(fixtures, 'gpx', 'route.gpx');
  if (!existsSync(binary) || !existsSync(fit)) {
    console.log('     (no native reader or fixtures; editor tests skipped)');
    return;
  }
  const second = join(fixtures, 'fit', 'garmin-fenix-5-bike.fit');
  const tracks = { [basename(fit)]: nativeTrack(binary, fit), [basename(second)]: nativeTrack(binary, second) };
  let brokenText = '';
  try {
    nativeTrack(binary, broken);
  } catch (error) {
    brokenText = String(error.stderr ?? error.message).trim();
  }
  setWorker(`const tracks = ${JSON.stringify(tracks)};
    self.onmessage = (e) => {
      const track = tracks[e.data.file.name];
      if (e.data.operation !== 'parse') self.postMessage({ value: null });
      else if (track) self.postMessage({ value: track });
      else self.postMessage({ error: ${JSON.stringify(brokenText || 'unreadable')} });
    };`);

  const page = await context.newPage();
  // The file input is the picker Playwright can answer.
  await page.addInitScript(() => {
    delete window.showOpenFilePicker;
  });
  const pick = async (path, press) => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), press()]);
    await chooser.setFiles(path);
  };

  await test('editor in the browser: a FIT file from the data panel, its card, the transport clock and keys', async () => {
    await page.goto(`${origin}/`);
    await page.getByText('Start with your activity data').waitFor({ timeout: 10_000 });
    await pick(fit, () => page.getByRole('button', { name: 'Add activity data' }).click());
    const card = page.locator('.source-card').first();
    await card.waitFor({ timeout: 10_000 });
    const summary = await card.locator('.summary').textContent();
    if (!/^FIT · \d+\.\d km · \d+:\d\d(:\d\d)? · /.test(summary)) throw new Error(`summary: ${summary}`);
    await page.getByText('Your data is loaded. Pick a starting layout').waitFor();
    const duration = tracks[basename(fit)].duration;
    const shown = await page.locator('.time-sub').textContent();
    expectEqual(shown.startsWith('/ '), true, 'duration shown');
    // Keys: "." twice then "," once at 30 fps.
    await page.locator('body').click({ position: { x: 5, y: 5 } }).catch(() => undefined);
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('.');
    await page.keyboard.press('.');
    await page.keyboard.press(',');
    const label = await page.getByRole('slider', { name: 'Playhead' }).getAttribute('aria-valuetext');
    expectEqual(label, '0:00:01', 'timecode after two steps forward and one back');
    // Without a video the editor's own clock runs and Space stops it.
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.querySelector('[aria-label="Playhead"]').getAttribute('aria-valuenow') > 0.3);
    await page.keyboard.press(' ');
    const stopped = Number(await page.getByRole('slider', { name: 'Playhead' }).getAttribute('aria-valuenow'));
    if (!(stopped > 0.3 && stopped < duration)) throw new Error(`clock at ${stopped}`);
    // Typing a time goes there, rounded to frames.
    await page.getByRole('button', { name: /^Current time/ }).click();
    const field = page.getByRole('textbox', { name: 'Go to time (seconds or m:ss)' });
    await field.fill('1:30');
    await field.press('Enter');
    expectEqual(await page.getByRole('slider', { name: 'Playhead' }).getAttribute('aria-valuenow'), '90', 'typed time');
  });

  await test('editor in the browser: an unreadable file shows its name, hint and the reader\'s message unchanged', async () => {
    await pick(broken, () => page.getByRole('button', { name: 'Add activity data' }).click());
    const alert = page.locator('.tl-alert').first();
    await alert.waitFor({ timeout: 10_000 });
    expectEqual(await alert.locator('.tl-alert-title').textContent(), `Couldn't read ${basename(broken)}`, 'title');
    expectEqual(await alert.locator('.tl-alert-hint').textContent(), 'The GPX may be malformed, or have no track points.', 'hint');
    expectEqual((await alert.locator('.tl-alert-detail').textContent()).trim(), brokenText, 'detail');
  });

  await test('editor in the browser: the shortcut sheet opens with "?" and lists 19 rows', async () => {
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('?');
    const sheet = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    await sheet.waitFor();
    expectEqual(await sheet.locator('.shortcut-row').count(), 19, 'rows');
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
  });
  await test('editor in the browser: dragging a source in the sync lanes is one undo step', async () => {
    await page.locator('.tl-alert [aria-label="Dismiss"]').click();
    await pick(second, () => page.getByRole('button', { name: 'Add activity data' }).click());
    await page.locator('.source-card').nth(1).waitFor({ timeout: 10_000 });
    await page.getByRole('button', { name: 'View options' }).click();
    await page.getByRole('menuitemcheckbox', { name: 'Sync lanes' }).click();
    const bar = page.locator('.lane-bar.is-source').nth(1);
    await bar.waitFor();
    const offsets = () => page.locator('.lane-bar.is-source .pill').allTextContents();
    const before = await offsets();
    const box = await bar.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(box.x + box.width / 2 + i * 8, box.y + box.height / 2, { steps: 2 });
    await page.mouse.up();
    const after = await offsets();
    if (after[1] === before[1]) throw new Error(`the drag moved nothing: ${after}`);
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('Control+z');
    expectEqual(await offsets(), before, 'offsets after one undo');
  });
  await page.close();
  setWorker(null);
}
