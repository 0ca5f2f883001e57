// Distance along the recording for graph axes: the running sum of the
// distance channel's rises, so a log whose distance restarts every lap keeps
// moving right instead of jumping back to the start.
import { channelSeries } from '../../../telemetry/series';
import type { Track } from '../../../telemetry/track';
import { sampleIndexAt } from '../../../telemetry/valueAt';

const axes = new WeakMap<Track, Float64Array>();

export function distanceAxis(track: Track): Float64Array {
  const known = axes.get(track);
  if (known) return known;
  const d = channelSeries(track, 'distance');
  const out = new Float64Array(d.length).fill(NaN);
  let sum = 0;
  let previous = NaN;
  for (let i = 0; i < d.length; i++) {
    const v = d[i];
    if (Number.isNaN(v)) continue;
    if (!Number.isNaN(previous) && v > previous) sum += v - previous;
    previous = v;
    out[i] = sum;
  }
  axes.set(track, out);
  return out;
}

// The axis distance at a track time, between its samples.
export function distanceAxisAt(track: Track, t: number): number {
  const axis = distanceAxis(track);
  const samples = track.samples;
  if (samples.length === 0) return NaN;
  const i = sampleIndexAt(samples, t);
  const a = axis[i];
  if (i >= samples.length - 1 || !(t > samples[i].t)) return a;
  const b = axis[i + 1];
  if (Number.isNaN(a) || Number.isNaN(b)) return Number.isNaN(a) ? b : a;
  const f = (t - samples[i].t) / (samples[i + 1].t - samples[i].t);
  return a + (b - a) * Math.max(0, Math.min(1, f));
}
