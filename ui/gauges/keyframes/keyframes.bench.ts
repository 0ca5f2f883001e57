// Keyframe evaluation of 12 gauges x 21 channels x 8 keys: one bench
// iteration is one frame.
import { bench } from 'vitest';
import * as G from '..';
import { buildKeyframeWorkload, evaluateKeyframeFrame } from '../../browser-tests/keyframeBench.mjs';

const workload = buildKeyframeWorkload();
let frame = 0;

bench('keyframes: 12 gauges x 21 channels x 8 keys, one frame', () => {
  frame = (frame + 1) % 3000;
  evaluateKeyframeFrame(G, workload, (workload.duration * frame) / 3000);
}, { time: 3000 });
