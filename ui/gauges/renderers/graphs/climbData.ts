// The elevation profile of a track for the climb profile: distance (or time
// when the track has no usable distances) against elevation, with summits.
import { channelSeries } from '../../../telemetry/series';
import type { Track } from '../../../telemetry/track';
import { distanceAxis } from './distanceAxis';

// Climb colours by grade in %, lowest first.
export const GRADE_BANDS: readonly { from: number; color: string }[] = [
  { from: 3, color: '#f2c230' },
  { from: 6, color: '#f28a24' },
  { from: 9, color: '#e0412e' },
  { from: 12, color: '#8f1d24' },
];

export const SUMMIT_DROP_M = 20;

export interface ClimbData {
  times: Float64Array;
  xs: Float64Array;
  eles: Float64Array;
  grades: Float64Array | null;
  byDistance: boolean;
  summits: number[];
}

const cache = new WeakMap<Track, ClimbData | null>();

function keep(track: Track, axis: Float64Array | null): number[] {
  const samples = track.samples;
  const ele = channelSeries(track, 'ele');
  const out: number[] = [];
  let last = -Infinity;
  for (let i = 0; i < samples.length; i++) {
    const x = axis ? axis[i] : samples[i].t;
    if (Number.isNaN(ele[i]) || !Number.isFinite(x) || !(x > last)) continue;
    out.push(i);
    last = x;
  }
  return out;
}

// Indexes of the summits: a climb counts once it rose 20 m above the
// running low, and ends when it falls 20 m below its highest point.
export function findSummits(eles: ArrayLike<number>): number[] {
  const out: number[] = [];
  if (eles.length === 0) return out;
  let low = eles[0];
  let candidate = -1;
  let climbing = false;
  for (let i = 1; i < eles.length; i++) {
    const e = eles[i];
    if (climbing) {
      if (e > eles[candidate]) candidate = i;
      else if (eles[candidate] - e >= SUMMIT_DROP_M) {
        if (eles[candidate] - low >= SUMMIT_DROP_M) out.push(candidate);
        low = e;
        climbing = false;
      }
    } else if (e < low) {
      low = e;
    } else if (e - low >= SUMMIT_DROP_M) {
      climbing = true;
      candidate = i;
    }
  }
  if (climbing && eles[candidate] - low >= SUMMIT_DROP_M) out.push(candidate);
  return out;
}

export function climbData(track: Track): ClimbData | null {
  if (cache.has(track)) return cache.get(track)!;
  let kept = keep(track, distanceAxis(track));
  let byDistance = kept.length >= 2;
  if (!byDistance) kept = keep(track, null);
  let data: ClimbData | null = null;
  if (kept.length >= 2) {
    const ele = channelSeries(track, 'ele');
    const axis = byDistance ? distanceAxis(track) : null;
    const grade = byDistance ? null : channelSeries(track, 'grade');
    const times = Float64Array.from(kept, (i) => track.samples[i].t);
    const xs = Float64Array.from(kept, (i) => (axis ? axis[i] : track.samples[i].t));
    const eles = Float64Array.from(kept, (i) => ele[i]);
    data = {
      times, xs, eles, byDistance,
      grades: grade ? Float64Array.from(kept, (i) => grade[i]) : null,
      summits: findSummits(eles),
    };
  } else {
    byDistance = false;
  }
  cache.set(track, data);
  return data;
}

function bisect(a: Float64Array, v: number): number {
  let lo = 0;
  let hi = a.length - 1;
  if (v <= a[0]) return 0;
  if (v >= a[hi]) return hi;
  while (hi - lo > 1) {
    const mid = (lo + hi) >>> 1;
    if (a[mid] <= v) lo = mid;
    else hi = mid;
  }
  return lo;
}

// Linear reading of ys at x along the increasing xs, held at the ends.
export function interpolateAt(xs: Float64Array, ys: Float64Array, x: number): number {
  const n = xs.length;
  if (x <= xs[0]) return ys[0];
  if (x >= xs[n - 1]) return ys[n - 1];
  const i = bisect(xs, x);
  const f = (x - xs[i]) / (xs[i + 1] - xs[i]);
  const a = ys[i];
  const b = ys[i + 1];
  if (Number.isNaN(a)) return b;
  if (Number.isNaN(b)) return a;
  return a + (b - a) * f;
}

export function firstIndexAbove(xs: Float64Array, x: number): number {
  let lo = 0;
  let hi = xs.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (xs[mid] <= x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function gradeColor(grade: number, trackColor: string): string {
  let color = trackColor;
  for (const band of GRADE_BANDS) if (grade >= band.from) color = band.color;
  return color;
}
