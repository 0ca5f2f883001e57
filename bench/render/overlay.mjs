// Overlay drawing at 1080p in the real window (WebKitWebDriver) and, as the
// peer, in Debian's Chromium on the same built page; prints median and p95
// ms per frame and the window/Chromium ratio.
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/render/overlay.mjs
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { FIXTURES, ROOT, startSession } from '../../tests/e2e/driver.mjs';
import { overlayBenchmark } from './overlayPage.mjs';

const { chromium } = createRequire(join(ROOT, 'ui', 'package.json'))('playwright-core');

const FRAMES = Number(process.env.FRAMES ?? 300);
const LONG_RUN = Number(process.env.LONG_RUN ?? 10_000);
const fixtures = FIXTURES;
const fit = join(fixtures, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
const track = JSON.parse(execFileSync(join(ROOT, 'build/tessaloom-invoke'), ['parse_telemetry', JSON.stringify({ path: fit })],
  { maxBuffer: 64 << 20 }).toString());

const script = `window.__benchExtra = ${!!process.env.EXTRA}; return await (${overlayBenchmark})(args[0], args[1], args[2]);`;

async function inWindow() {
  const session = await startSession();
  try {
    await session.setTimeouts({ script: 600_000 });
    const answer = await session.run(script, track, FRAMES, LONG_RUN);
    if (answer.thrown) throw new Error(answer.thrown);
    return answer.value;
  } finally {
    await session.close();
  }
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

async function inChromium() {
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
      '--disable-sync', '--no-first-run', '--disable-quic', '--enable-precise-memory-info'],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => !!window.__tessaloomAutomation);
    return await page.evaluate(([fn, t, f, l]) => new Function('args', `return (async () => { ${fn} })()`)([t, f, l]),
      [script, track, FRAMES, LONG_RUN]);
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const where = process.env.WHERE ?? 'both';
const windowResult = where === 'chromium' ? null : await inWindow();
console.log(`window: ${JSON.stringify(windowResult)}`);
const chromiumResult = where === 'window' ? null : await inChromium();
if (!windowResult || !chromiumResult) {
  console.log(JSON.stringify(windowResult ?? chromiumResult));
  process.exit(0);
}
const f = (x) => x.toFixed(2);
for (const name of ['default', 'rolling', 'effects']) {
  const w = windowResult[name];
  const c = chromiumResult[name];
  console.log(`${name}: window ${f(w.median)} ms median, ${f(w.p95)} p95; chromium ${f(c.median)} median, ${f(c.p95)} p95; ` +
    `window/chromium ${f(w.median / c.median)}x`);
}
console.log(`full-frame getImageData: window ${f(windowResult.readback.median)} ms median, ${f(windowResult.readback.p95)} p95; ` +
  `chromium ${f(chromiumResult.readback.median)} median, ${f(chromiumResult.readback.p95)} p95`);
console.log(`after ${LONG_RUN} more frames: caches window ${JSON.stringify(windowResult.caches)}, chromium ${JSON.stringify(chromiumResult.caches)}; ` +
  `chromium JS heap ${chromiumResult.heapMB} MB`);
console.log(`slowest variants (ms per frame): window ${windowResult.timing}; chromium ${chromiumResult.timing}`);
