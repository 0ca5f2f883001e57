// Value variants at 1080p in the real window (WebKitWebDriver) and, as the
// peer, in Debian's Chromium on the same built page: a 12-gauge overlay of
// mixed variants over a 20,000-sample track (median and p95 ms per frame,
// the slowest variants) and each variant alone (ms per draw).
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/render/variants.mjs
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { FIXTURES, ROOT, startSession } from '../../tests/e2e/driver.mjs';
import { variantsBenchmark } from './variantsPage.mjs';

const { chromium } = createRequire(join(ROOT, 'ui', 'package.json'))('playwright-core');

const FRAMES = Number(process.env.FRAMES ?? 600);
const SAMPLES = 20_000;
const fixtures = FIXTURES;
const fit = join(fixtures, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
const recorded = JSON.parse(execFileSync(join(ROOT, 'build/tessaloom-invoke'), ['parse_telemetry', JSON.stringify({ path: fit })],
  { maxBuffer: 64 << 20 }).toString());

// The recording repeated end to end until it holds 20,000 samples.
function lengthened(track) {
  const span = track.samples[track.samples.length - 1].t - track.samples[0].t + 1;
  const samples = [];
  for (let k = 0; samples.length < SAMPLES; k++) {
    for (const s of track.samples) {
      if (samples.length >= SAMPLES) break;
      samples.push({ ...s, t: s.t + k * span });
    }
  }
  return { ...track, samples, sampleCount: samples.length, duration: samples[samples.length - 1].t - samples[0].t };
}
const track = lengthened(recorded);
const script = `return await (${variantsBenchmark})(args[0], args[1]);`;

async function inWindow() {
  const session = await startSession();
  try {
    await session.setTimeouts({ script: 600_000 });
    const answer = await session.run(script, track, FRAMES);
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
      '--disable-sync', '--no-first-run', '--disable-quic'],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => !!window.__tessaloomAutomation);
    return await page.evaluate(([fn, t, f]) => new Function('args', `return (async () => { ${fn} })()`)([t, f]), [script, track, FRAMES]);
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const where = process.env.WHERE ?? 'both';
const windowResult = where === 'chromium' ? null : await inWindow();
const chromiumResult = where === 'window' ? null : await inChromium();
const f = (x) => (x === undefined || x === null ? '-' : x.toFixed(3));
for (const [name, r] of [['window', windowResult], ['chromium', chromiumResult]]) {
  if (!r) continue;
  console.log(`${name}: 12 mixed gauges, ${FRAMES} frames, ${SAMPLES} samples: ${f(r.overlay.median)} ms median, ${f(r.overlay.p95)} p95; slowest ${r.slowest}`);
}
if (windowResult && chromiumResult) console.log(`window/chromium ${(windowResult.overlay.median / chromiumResult.overlay.median).toFixed(2)}x`);
const names = Object.keys((windowResult ?? chromiumResult).variants);
console.log('ms per draw, one gauge (window / chromium):');
for (const n of names) console.log(`  ${n.padEnd(26)} ${f(windowResult?.variants[n])} / ${f(chromiumResult?.variants[n])}`);
