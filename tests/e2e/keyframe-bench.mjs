// Keyframe evaluation in the real window: 12 gauges x 21 channels x 8 keys
// per frame, timed in the page through the automation handle.
// Run under a display: xvfb-run -a node tests/e2e/keyframe-bench.mjs
import { startSession } from './driver.mjs';
import { buildKeyframeWorkload, evaluateKeyframeFrame, keyframeBench } from '../../ui/browser-tests/keyframeBench.mjs';

const FRAMES = Number(process.env.FRAMES ?? 3000);
const ROUNDS = Number(process.env.ROUNDS ?? 9);

const session = await startSession();
try {
  const result = await session.execute(`
    ${buildKeyframeWorkload}
    ${evaluateKeyframeFrame}
    return (${keyframeBench})(window.__tessaloomAutomation.gauges, arguments[0], arguments[1]);`, FRAMES, ROUNDS);
  if (!result.finite) throw new Error('the evaluated values were not finite');
  console.log(`keyframes in the real window: ${result.usPerFrame.toFixed(1)} µs per frame (median of ${ROUNDS} runs of ${FRAMES} frames)`);
} finally {
  await session.close();
}
