// Value variants at 1080p in the real window (WebKitWebDriver) and, as the
// peer, in Debian's Chromium on the same built page: a 12-gauge overlay of
// mixed variants over a 20,000-sample track (median and p95 ms per frame,
// the slowest variants) and each variant alone (ms per draw).
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/render/variants.mjs
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { FIXTURES, ROOT } from '../../tests/e2e/driver.mjs';
import { runInChromium, runInWindow } from '../pageRuns.mjs';
import { variantsBenchmark } from './variantsPage.mjs';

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

const inWindow = () => runInWindow(script, track, FRAMES);
const inChromium = () => runInChromium(script, [track, FRAMES]);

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
