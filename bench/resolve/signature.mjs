// The layered send's settings signature for a project whose source holds
// 200,000 samples, in the real window (WebKitWebDriver) and in Debian's
// Chromium on the same built page; prints the median and the window/Chromium
// ratio against the 0.5 s the send may spend on it.
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/resolve/signature.mjs
import { runInChromium, runInWindow } from '../pageRuns.mjs';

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

const inWindow = () => runInWindow(script, SAMPLES, RUNS);
const inChromium = () => runInChromium(script, [SAMPLES, RUNS]);

const where = process.env.WHERE ?? 'both';
const f = (x) => x.toFixed(1);
const show = (name, r) => console.log(`${name}: signature ${f(r.median)} ms median (${f(r.min)}–${f(r.max)}) over ${RUNS} runs, `
  + `${(r.chars / 1e6).toFixed(1)} M characters of JSON (stringify alone ${f(r.stringify)} ms), ${f(r.median / 500 * 100)} % of the 0.5 s limit, hash ${r.hash}`);
const w = where === 'chromium' ? null : await inWindow();
if (w) show('window', w);
const c = where === 'window' ? null : await inChromium();
if (c) show('chromium', c);
if (w && c) console.log(`window/chromium ${(w.median / c.median).toFixed(2)}x`);
