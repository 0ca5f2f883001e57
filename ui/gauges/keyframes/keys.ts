// Values of keyframe channels at a clip-local time. Keys are normally stored
// sorted; when they are not, a sorted copy is used and the stored list keeps
// its order.
import type { Keyframe } from '../../app/store/projectModel';
import { formatAnimColor, mixAnimColor, parseAnimColor } from './animColor';
import { easeProgress } from './ease';

export function sortedKeys<K extends { t: number }>(keys: readonly K[]): readonly K[] {
  for (let i = 1; i < keys.length; i++) {
    if (keys[i].t < keys[i - 1].t) return [...keys].sort((a, b) => a.t - b.t);
  }
  return keys;
}

// The index of the segment's first key for a t inside the key range, or
// -1 - i when key i's value applies outright.
function locate(keys: readonly Keyframe[], t: number): number {
  const last = keys.length - 1;
  if (t <= keys[0].t) return -1;
  if (t >= keys[last].t) return -1 - last;
  for (let k = 0; k < last; k++) {
    if (keys[k].t <= t && t <= keys[k + 1].t) return k;
  }
  return -1 - last;
}

function progress(keys: readonly Keyframe[], k: number, t: number): number {
  const span = keys[k + 1].t - keys[k].t;
  return easeProgress(keys[k], span <= 0 ? 1 : (t - keys[k].t) / span);
}

export function scalarAt(keys: readonly Keyframe[] | null | undefined, t: number, fallback = 0): number {
  if (!keys || keys.length === 0) return fallback;
  const sorted = sortedKeys(keys);
  const k = locate(sorted, t);
  if (k < 0) return sorted[-1 - k].v as number;
  const v0 = sorted[k].v as number;
  return v0 + ((sorted[k + 1].v as number) - v0) * progress(sorted, k, t);
}

export function colorAt(keys: readonly Keyframe[] | null | undefined, t: number, fallback = '#ffffff'): string {
  if (!keys || keys.length === 0) return fallback;
  const sorted = sortedKeys(keys);
  const k = locate(sorted, t);
  if (k < 0) return sorted[-1 - k].color as string;
  const f = progress(sorted, k, t);
  return formatAnimColor(mixAnimColor(parseAnimColor(sorted[k].color), parseAnimColor(sorted[k + 1].color), f));
}
