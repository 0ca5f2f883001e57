// The layered send's settings signature for a project whose source holds
// 200,000 samples, in the real window (WebKitWebDriver) and in Debian's
// Chromium on the same built page; prints the median and the window/Chromium
// ratio against the 0.5 s the send may spend on it.
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/resolve/signature.mjs
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { createRequire } from 'node:module';
import { ROOT, startSession } from '../../tests/e2e/driver.mjs';

const { chromium } = createRequire(join(ROOT, 'ui', 'package.json'))('playwright-core');
const SAMPLES = Number(process.env.SAMPLES ?? 200_000);
const RUNS = Number(process.env.RUNS ?? 9);

const script = `
  const { gauges, resolveLayers } = window.__tessaloomAutomation;
  const [n, runs] = args;
  const samples = new Array(n);
  for (let i = 0; i < n; i++) {
    samples[i] = { t: i * 0.1, lat: 47.3 + i * 1e-6, lon: 8.5 + i * 1.3e-6, ele: 410 + Math.sin(i / 300) * 25, speed: 8 + Math.sin(i / 50),
      distance: i * 0.8, hr: 130 + (i % 37), cadence: 80 + (i % 11), power: 180 + (i % 97), temp: 21.5, grade: Math.sin(i / 700) * 6 };
  }
  const track = { name: 'bench', source: 'fit', duration: n * 0.1, sampleCount: n,
    availableFields: ['lat', 'lon', 'ele', 'speed', 'distance', 'hr', 'cadence', 'power', 'temp', 'grade'], stats: {}, samples };
  const sources = [{ id: 'src', filePath: '/bench/ride.fit', offsetSec: 0, stretch: 1, track }];
  const kinds = ['speedometer', 'heartRate', 'power', 'cadence', 'altitude', 'distance', 'temperature', 'slope', 'elevationGain', 'pace',
    'speedometer', 'power'];
  const list = kinds.map((kind, i) => gauges.createGauge(kind, 'metric', { x: 0.03 + (i % 4) * 0.24, y: 0.05 + Math.floor(i / 4) * 0.3 }));
  const input = { mode: 'separate', width: 1920, height: 1080, fps: 30, container: 'mov', background: '#00ff00', fillBg: false, gpu: true,
    proresFast: false, inSec: 0, outSec: 60, unitSystem: 'metric', duration: n * 0.1, gauges: list, sources };
  const times = [];
  let hash = '';
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now();
    hash = resolveLayers.layersSignature(input);
    times.push(performance.now() - t0);
  }
  const t0 = performance.now();
  const chars = JSON.stringify(input).length;
  const stringify = performance.now() - t0;
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], min: times[0], max: times[times.length - 1], chars, stringify, hash };`;

async function inWindow() {
  const session = await startSession();
  try {
    await session.setTimeouts({ script: 600_000 });
    const answer = await session.run(script, SAMPLES, RUNS);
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
    await page.waitForFunction(() => !!window.__tessaloomAutomation?.resolveLayers);
    return await page.evaluate(([body, n, r]) => new Function('args', `return (async () => { ${body} })()`)([n, r]), [script, SAMPLES, RUNS]);
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const where = process.env.WHERE ?? 'both';
const f = (x) => x.toFixed(1);
const show = (name, r) => console.log(`${name}: signature ${f(r.median)} ms median (${f(r.min)}–${f(r.max)}) over ${RUNS} runs, `
  + `${(r.chars / 1e6).toFixed(1)} M characters of JSON (stringify alone ${f(r.stringify)} ms), ${f(r.median / 500 * 100)} % of the 0.5 s limit, hash ${r.hash}`);
const w = where === 'chromium' ? null : await inWindow();
if (w) show('window', w);
const c = where === 'window' ? null : await inChromium();
if (c) show('chromium', c);
if (w && c) console.log(`window/chromium ${(w.median / c.median).toFixed(2)}x`);
