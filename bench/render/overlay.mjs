// Overlay drawing at 1080p in the real window (WebKitWebDriver) and, as the
// peer, in Debian's Chromium on the same built page; prints median and p95
// ms per frame and the window/Chromium ratio.
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/render/overlay.mjs
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { FIXTURES, ROOT } from '../../tests/e2e/driver.mjs';
import { runInChromium, runInWindow } from '../pageRuns.mjs';
import { overlayBenchmark } from './overlayPage.mjs';

const FRAMES = Number(process.env.FRAMES ?? 300);
const LONG_RUN = Number(process.env.LONG_RUN ?? 10_000);
const fixtures = FIXTURES;
const fit = join(fixtures, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
const track = JSON.parse(execFileSync(join(ROOT, 'build/tessaloom-invoke'), ['parse_telemetry', JSON.stringify({ path: fit })],
  { maxBuffer: 64 << 20 }).toString());

const script = `window.__benchExtra = ${!!process.env.EXTRA}; return await (${overlayBenchmark})(args[0], args[1], args[2]);`;

const inWindow = () => runInWindow(script, track, FRAMES, LONG_RUN);
const inChromium = () => runInChromium(script, [track, FRAMES, LONG_RUN], { flags: ['--enable-precise-memory-info'] });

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
