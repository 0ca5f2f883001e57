import { angleDelta, wrap360 } from './geo';
import { ANGLE_CHANNELS, HOLD_CHANNELS, LAP_CHANNELS, channelSeries, gapThreshold, isCounter } from './series';
import type { Sample, Track } from './track';

// Index of the last sample with t ≤ time; 0 before the start, the last after the end.
export function sampleIndexAt(samples: readonly Sample[], t: number): number {
  const n = samples.length;
  if (n === 0 || !(t >= samples[0].t)) return 0;
  if (t >= samples[n - 1].t) return n - 1;
  let lo = 0;
  let hi = n - 1;
  while (hi - lo > 1) {
    const mid = (lo + hi) >>> 1;
    if (samples[mid].t <= t) lo = mid;
    else hi = mid;
  }
  return lo;
}

export function interpolateSample(
  c: string,
  samples: readonly Sample[],
  i: number,
  a: number,
  b: number,
  t: number,
): number | null {
  if (Number.isNaN(a)) return isCounter(c) || Number.isNaN(b) ? null : b;
  if (Number.isNaN(b) || (isCounter(c) && b < a)) return a;
  const s0 = samples[i];
  const s1 = samples[i + 1];
  const span = s1.t - s0.t;
  const f = span > 0 ? Math.min(1, Math.max(0, (t - s0.t) / span)) : 0;
  if (LAP_CHANNELS.has(c) && s0.lapIndex !== s1.lapIndex) {
    const p = s0.t + f * span;
    const g = s1.t - (s1.lapTime ?? 0);
    if (c === 'lapTime') return p < g ? a + (p - s0.t) : p - g;
    return p < g ? a : b;
  }
  if (ANGLE_CHANNELS.has(c)) return wrap360(a + angleDelta(a, b) * f);
  return a + (b - a) * f;
}

export type GapMode = 'ok' | 'none' | 'hold';

export function gapMode(samples: readonly Sample[], c: string, i: number, t: number, threshold = gapThreshold(samples)): GapMode {
  if (c === 'time' || i >= samples.length - 1) return 'ok';
  if (samples[i + 1].t - samples[i].t <= threshold) return 'ok';
  return t - samples[i].t > 1 && !HOLD_CHANNELS.has(c) ? 'none' : 'hold';
}

// Mean over ±n samples, shrunk symmetrically to stay inside an unbroken stretch.
export function smoothedAt(
  series: ArrayLike<number>,
  samples: readonly Sample[],
  i: number,
  n: number,
  angular: boolean,
  threshold = gapThreshold(samples),
): number {
  let back = 0;
  while (back < n && i - back - 1 >= 0 && samples[i - back].t - samples[i - back - 1].t <= threshold) back++;
  let fwd = 0;
  while (fwd < n && i + fwd + 1 < samples.length && samples[i + fwd + 1].t - samples[i + fwd].t <= threshold) fwd++;
  const l = Math.min(back, fwd);
  if (angular) {
    let sin = 0;
    let cos = 0;
    let any = false;
    for (let k = i - l; k <= i + l; k++) {
      const v = series[k];
      if (Number.isNaN(v)) continue;
      any = true;
      sin += Math.sin((v * Math.PI) / 180);
      cos += Math.cos((v * Math.PI) / 180);
    }
    if (!any) return NaN;
    if (sin === 0 && cos === 0) return series[i];
    return wrap360((Math.atan2(sin, cos) * 180) / Math.PI);
  }
  let sum = 0;
  let count = 0;
  for (let k = i - l; k <= i + l; k++) {
    const v = series[k];
    if (!Number.isNaN(v)) (sum += v), count++;
  }
  return count > 0 ? sum / count : NaN;
}

const orNull = (v: number) => (Number.isNaN(v) ? null : v);

export function valueAt(track: Track, c: string, t: number, smoothing = 0, interpolate = true): number | null {
  const samples = track.samples;
  if (samples.length === 0) return null;
  const n = LAP_CHANNELS.has(c) ? 0 : Math.max(0, Math.trunc(smoothing) || 0);
  const series = channelSeries(track, c);
  const i = sampleIndexAt(samples, t);
  const threshold = gapThreshold(samples);
  const mode = gapMode(samples, c, i, t, threshold);
  if (mode === 'none') return null;
  const interp = interpolate && mode !== 'hold';
  const last = i >= samples.length - 1;
  if (n === 0) {
    if (!interp) return orNull(series[i]);
    return interpolateSample(c, samples, i, series[i], last ? NaN : series[i + 1], t);
  }
  const angular = ANGLE_CHANNELS.has(c);
  const v = smoothedAt(series, samples, i, n, angular, threshold);
  if (!interp || last) return orNull(v);
  return interpolateSample(c, samples, i, v, smoothedAt(series, samples, i + 1, n, angular, threshold), t);
}
