import { bench, describe } from 'vitest';
import { MAX_PRESET_FILE_CHARS } from './presetLimits';
import { parsePresetFile } from './presetFile';
import { fileGauge, packText } from './testGauges';

// The largest pack: 200 gauges with styles and a short timeline each.
const styled = fileGauge({
  timeline: { enabled: true, clips: [{ start: 0, end: 30, channels: { opacity: { kind: 'scalar', keys: [{ t: 0, v: 0 }, { t: 1, v: 1 }] } } }] },
});
const pack = packText('gaugePack', Array.from({ length: 200 }, () => styled));

// The largest file: 200 custom gauges whose drawing fills 8 MiB, every point
// an expression the binding check walks.
const points = (n: number) => Array.from({ length: n }, (_, i) => [['mul', '@rect.w', i / n], ['add', '@valueNorm', ['mul', '@rect.h', 0.5]]]);
const custom = (n: number) => fileGauge({
  variant: 'custom',
  custom: { sdkVersion: 1, config: [{ type: 'color', key: 'tint', label: 'Tint', default: '#fff' }], draw: [
    { op: 'poly', points: points(n), fill: '@config.tint' }, { op: 'text', value: '@display', x: '@rect.w', y: 10, size: 12 },
  ] },
});
const profile = (n: number) => packText('overlayProfile', Array.from({ length: 200 }, () => custom(n)));
let [lo, hi] = [0, 1024];
while (lo < hi) {
  const mid = Math.ceil((lo + hi) / 2);
  if (profile(mid).length <= MAX_PRESET_FILE_CHARS) lo = mid;
  else hi = mid - 1;
}
const n = lo;
let big = profile(n);
big += ' '.repeat(Math.max(0, MAX_PRESET_FILE_CHARS - big.length));

describe('reading gauge files', () => {
  bench(`a pack of 200 gauges (${(pack.length / 1024).toFixed(0)} KiB)`, () => {
    if (!parsePresetFile(pack).ok) throw new Error('pack refused');
  });
  // The floor: the same text through JSON.parse alone.
  bench('JSON.parse alone of the 8 MiB profile', () => {
    JSON.parse(big);
  });
  bench(`an 8 MiB profile of 200 custom gauges (${n} points each)`, () => {
    const read = parsePresetFile(big);
    if (!read.ok) throw new Error(read.error);
  });
});
