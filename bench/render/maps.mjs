// Graph, map and route variants at 1080p in the real window (WebKitWebDriver)
// and, as the peer, in Debian's Chromium on the same built page: ms per frame
// of each variant alone over a 20,000-sample route with its tiles ready, the
// one-off builds and the travelled line (medians).
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/render/maps.mjs
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { FIXTURES, ROOT } from '../../tests/e2e/driver.mjs';
import { runInChromium, runInWindow } from '../pageRuns.mjs';
import { mapsBenchmark } from './mapsPage.mjs';

const FRAMES = Number(process.env.FRAMES ?? 300);
const SAMPLES = 20_000;
const fixtures = FIXTURES;
const fit = join(fixtures, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
const recorded = JSON.parse(execFileSync(join(ROOT, 'build/tessaloom-invoke'), ['parse_telemetry', JSON.stringify({ path: fit })],
  { maxBuffer: 64 << 20 }).toString());

// The recording repeated end to end until it holds 20,000 samples.
function lengthened(track, SAMPLES) {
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
const track = lengthened(recorded, SAMPLES);
const bigTrack = lengthened(recorded, 200_000);
const script = `return await (${mapsBenchmark})(args[0], args[1], args[2]);`;

const inWindow = () => runInWindow(script, track, bigTrack, FRAMES);
const inChromium = () => runInChromium(script, [track, bigTrack, FRAMES]);

const where = process.env.WHERE ?? 'both';
const windowResult = where === 'chromium' ? null : await inWindow();
const chromiumResult = where === 'window' ? null : await inChromium();
const f = (x) => (x === undefined || x === null ? '-' : x.toFixed(3));
const ratio = (a, b) => (a && b ? `${(a / b).toFixed(2)}x` : '-');
const results = [['window', windowResult], ['chromium', chromiumResult]];
console.log(`ms per frame at the default size, ${SAMPLES} samples, tiles ready (window / chromium / ratio):`);
for (const n of Object.keys((windowResult ?? chromiumResult).perFrame)) {
  console.log(`  ${n.padEnd(14)} ${f(windowResult?.perFrame[n])} / ${f(chromiumResult?.perFrame[n])} / ${ratio(windowResult?.perFrame[n], chromiumResult?.perFrame[n])}`);
}
console.log('one-off builds, ms (window / chromium):');
for (const n of ['routeLayer', 'mosaic', 'graph200k']) console.log(`  ${n.padEnd(14)} ${f(windowResult?.builds[n])} / ${f(chromiumResult?.builds[n])}`);
console.log('travelled line of 16,000 points, ms (window / chromium):');
for (const n of ['solid', 'buckets', 'perSegment']) console.log(`  ${n.padEnd(14)} ${f(windowResult?.line[n])} / ${f(chromiumResult?.line[n])}`);
for (const [name, r] of results) if (r) console.log(`${name}: 24 buckets take ${ratio(r.line.buckets, r.line.perSegment)} of one stroke per segment`);
