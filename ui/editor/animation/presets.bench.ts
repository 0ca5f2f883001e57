// An intro applied to 2,000 clips (40 gauges x 50 clips): the patch of every
// clip and the new gauge list, as "Apply to all" computes it.
import { bench } from 'vitest';
import type { Gauge } from '../../app/store';
import { animatedClipIds, patchClips } from './applyPatch';
import { enterPreset } from './presets';

const gauges = Array.from({ length: 40 }, (_, g) => ({
  id: `g${g}`,
  timeline: { enabled: true, clips: Array.from({ length: 50 }, (_, c) => ({ id: `c${g}_${c}`, start: c * 200, end: c * 200 + 120, channels: {} })) },
})) as unknown as Gauge[];
const ids = animatedClipIds(gauges);

bench('apply a fade intro to 2,000 clips', () => {
  patchClips(gauges, ids, (c) => enterPreset(c, 'fade'));
}, { time: 2000 });
