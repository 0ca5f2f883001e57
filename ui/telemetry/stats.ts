import { channelSeries } from './series';
import type { Track } from './track';
import { sampleIndexAt } from './valueAt';

export interface ChannelStats {
  min: number;
  max: number;
  p5: number;
  p95: number;
  p99: number;
  absP99: number;
}

export interface Range {
  min: number;
  max: number;
}

// k-th smallest (0-based) by in-place selection.
export function quickselect(values: Float64Array, k: number): number {
  let lo = 0;
  let hi = values.length - 1;
  while (hi > lo) {
    const pivot = values[(lo + hi) >>> 1];
    let i = lo;
    let j = hi;
    while (i <= j) {
      while (values[i] < pivot) i++;
      while (values[j] > pivot) j--;
      if (i <= j) {
        const tmp = values[i];
        values[i] = values[j];
        values[j] = tmp;
        i++;
        j--;
      }
    }
    if (k <= j) hi = j;
    else if (k >= i) lo = i;
    else return values[k];
  }
  return values[k];
}

const rank = (p: number, d: number) => Math.floor(p * (d - 1));

function finiteValues(series: Float64Array): Float64Array {
  let d = 0;
  for (let i = 0; i < series.length; i++) if (!Number.isNaN(series[i])) d++;
  const out = new Float64Array(d);
  d = 0;
  for (let i = 0; i < series.length; i++) if (!Number.isNaN(series[i])) out[d++] = series[i];
  return out;
}

const rangeCache = new WeakMap<Track, Map<string, Range | null>>();
const statsCache = new WeakMap<Track, Map<string, ChannelStats | null>>();

function cached<T>(cache: WeakMap<Track, Map<string, T>>, track: Track, c: string, compute: () => T): T {
  let perTrack = cache.get(track);
  if (!perTrack) cache.set(track, (perTrack = new Map()));
  if (perTrack.has(c)) return perTrack.get(c)!;
  const value = compute();
  perTrack.set(c, value);
  return value;
}

export function channelRange(track: Track, c: string): Range | null {
  return cached(rangeCache, track, c, () => {
    const series = channelSeries(track, c);
    let min = Infinity;
    let max = -Infinity;
    for (let i = 0; i < series.length; i++) {
      const v = series[i];
      if (v < min) min = v;
      if (v > max) max = v;
    }
    return min <= max ? { min, max } : null;
  });
}

export function channelStats(track: Track, c: string): ChannelStats | null {
  return cached(statsCache, track, c, () => {
    const range = channelRange(track, c);
    if (!range) return null;
    const values = finiteValues(channelSeries(track, c));
    const d = values.length;
    const p5 = quickselect(values, rank(0.05, d));
    const p95 = quickselect(values, rank(0.95, d));
    const p99 = quickselect(values, rank(0.99, d));
    for (let i = 0; i < d; i++) values[i] = Math.abs(values[i]);
    const absP99 = quickselect(values, rank(0.99, d));
    return { min: range.min, max: range.max, p5, p95, p99, absP99 };
  });
}

export const PACE_STOP_MAX = 0.8;
const PACE_BUCKET_S = 30;
const PACE_WINDOW_S = 120;
const paceBuckets = new WeakMap<Track, Float64Array>();

function buildPaceBuckets(track: Track): Float64Array {
  const samples = track.samples;
  const first = samples[0].t;
  const span = samples[samples.length - 1].t - first;
  const count = Math.min(1_000_000, Math.max(1, Math.floor(span / PACE_BUCKET_S) + 1));
  const speed = channelSeries(track, 'speed');
  const out = new Float64Array(count);
  for (let p = 0; p < count; p++) {
    const from = first + PACE_BUCKET_S * p - PACE_WINDOW_S;
    const to = first + PACE_BUCKET_S * (p + 1) + PACE_WINDOW_S;
    let i = from <= first ? 0 : sampleIndexAt(samples, from);
    while (i < samples.length && samples[i].t < from) i++;
    const picked: number[] = [];
    for (; i < samples.length && samples[i].t < to; i++) if (!Number.isNaN(speed[i])) picked.push(speed[i]);
    let value = PACE_STOP_MAX;
    if (picked.length) {
      const y = quickselect(Float64Array.from(picked), rank(0.95, picked.length));
      if (y > 0) value = Math.min(PACE_STOP_MAX, Math.max(0.3, y / 2));
    }
    out[p] = value;
  }
  return out;
}

// Below this speed a pace reads as stopped.
export function paceStopSpeedAt(track: Track, t: number): number {
  if (track.samples.length === 0) return PACE_STOP_MAX;
  let buckets = paceBuckets.get(track);
  if (!buckets) paceBuckets.set(track, (buckets = buildPaceBuckets(track)));
  const p = Math.floor((t - track.samples[0].t) / PACE_BUCKET_S);
  return buckets[Math.min(buckets.length - 1, Math.max(0, Number.isFinite(p) ? p : 0))];
}

// Tick loops step by this, so it is always a positive finite number: an
// empty, negative or unreadable span gets a step of 1.
export function niceStep(span: number, count: number): number {
  const raw = span / Math.max(1, Number.isFinite(count) ? count : 1);
  if (!(raw > 0) || !Number.isFinite(raw)) return 1;
  const m = 10 ** Math.floor(Math.log10(raw));
  const f = raw / m;
  const step = m * (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10);
  return step > 0 && Number.isFinite(step) ? step : 1;
}

export function niceCeil(x: number): number {
  if (!(x > 0)) return 0;
  const step = niceStep(x, 5);
  return Math.ceil(x / step - 1e-9) * step;
}

const sym = (v: number): Range => ({ min: -v, max: v });

export function autoRange(field: string, s: ChannelStats | null): Range {
  const a = s ? (Number.isFinite(s.p99) ? s.p99 : s.max) : 0;
  const m = s ? (Number.isFinite(s.absP99) ? s.absP99 : Math.max(Math.abs(s.min), Math.abs(s.max))) : 0;
  switch (field) {
    case 'speed':
      return s ? { min: 0, max: Math.max(1, niceCeil(1.1 * a)) } : { min: 0, max: 14 };
    case 'pace': {
      const hi = Math.max(s ? s.p95 ?? s.max : 4, 0.2);
      const lo = s ? s.p5 ?? s.min : 0;
      return { min: (lo > 0.2 ? lo : 0.35 * hi) * 0.9, max: 1.1 * hi };
    }
    case 'hr':
      return s ? { min: 60, max: Math.max(190, niceCeil(s.max)) } : { min: 60, max: 190 };
    case 'power':
      return s ? { min: 0, max: Math.max(100, niceCeil(a)) } : { min: 0, max: 400 };
    case 'calories':
    case 'steps':
      return s ? { min: 0, max: Math.max(1, s.max) } : { min: 0, max: field === 'calories' ? 500 : 10_000 };
    case 'cadence':
      return s ? { min: 0, max: Math.max(60, Math.ceil((1.1 * s.max) / 10) * 10) } : { min: 0, max: 120 };
    case 'grade': {
      if (!s) return sym(20);
      const step = [5, 10, 15, 20, 25].find((v) => v >= m);
      return sym(step ?? Math.min(100, Math.max(25, niceCeil(m))));
    }
    case 'lean':
      return sym(60);
    case 'accelLongitudinal':
    case 'accelLateral':
      return s ? sym(Math.max(0.5, niceCeil(m))) : sym(1.5);
    case 'gyroX':
    case 'gyroY':
    case 'gyroZ':
      return s ? sym(Math.min(3.5, Math.max(0.5, niceCeil(m)))) : sym(2);
    case 'verticalSpeed':
      return s ? sym(Math.max(0.5, niceCeil(m))) : sym(3);
    case 'gforce':
      return { min: 0, max: Math.max(s ? s.max : 2, 1) };
    case 'bearing':
    case 'heading':
      return { min: 0, max: 360 };
    case 'deltaToBest':
      return { min: -2, max: 2 };
    case 'throttle':
      return { min: 0, max: 100 };
    case 'ele': {
      if (!s) return { min: 0, max: 1000 };
      const pad = Math.max(10, 0.08 * (s.max - s.min));
      let lo = s.min - pad;
      let hi = s.max + pad;
      if (hi - lo < 60) {
        const mid = (lo + hi) / 2;
        lo = mid - 30;
        hi = mid + 30;
      }
      return { min: Math.floor(lo), max: Math.ceil(hi) };
    }
    case 'temp': {
      if (!s) return { min: 0, max: 40 };
      let lo = Math.floor(s.min / 5) * 5;
      let hi = Math.ceil(s.max / 5) * 5;
      for (let up = true; hi - lo < 15; up = !up) up ? (hi += 5) : (lo -= 5);
      return { min: lo, max: hi };
    }
    case 'distance':
    case 'distanceHome':
      return s ? { min: 0, max: Math.max(100, niceCeil(s.max)) } : { min: 0, max: 1000 };
    case 'elevGain':
      return { min: 0, max: s ? Math.max(s.max, 10) : 10 };
    default:
      return s ? { min: s.min, max: s.max } : { min: 0, max: 100 };
  }
}
