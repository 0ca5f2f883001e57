// Runs one page script in the real window (WebKitWebDriver) or in Debian's
// Chromium on the same built interface, for benchmarks that compare the two.
// `script` is the body of an async function receiving `args`.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { createRequire } from 'node:module';
import { ROOT, startSession } from '../tests/e2e/driver.mjs';

const { chromium } = createRequire(join(ROOT, 'ui', 'package.json'))('playwright-core');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

export async function runInWindow(script, ...args) {
  const session = await startSession();
  try {
    await session.setTimeouts({ script: 600_000 });
    const answer = await session.run(script, ...args);
    if (answer.thrown) throw new Error(answer.thrown);
    return answer.value;
  } finally {
    await session.close();
  }
}

export async function runInChromium(script, args, { flags = [] } = {}) {
  const dist = join(ROOT, 'ui', 'dist');
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = normalize(join(dist, path === '/' ? 'index.html' : decodeURIComponent(path)));
    try {
      if (!file.startsWith(dist) || !statSync(file).isFile()) throw new Error('not found');
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
      res.end(readFileSync(file));
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const profile = mkdtempSync(join(tmpdir(), 'tl-bench-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--disable-quic', ...flags],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => !!window.__tessaloomAutomation?.store);
    return await page.evaluate(([body, list]) => new Function('args', `return (async () => { ${body} })()`)(list), [script, args]);
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
