import { angleDelta, wrap360 } from './geo';
import { ANGLE_CHANNELS, LAP_CHANNELS, channelSeries, gapThreshold } from './series';
import type { Track } from './track';
import { gapMode, interpolateSample, smoothedAt, valueAt } from './valueAt';

export interface Response {
  type: 'smooth' | 'spring';
  responseSec?: number;
  springFreq?: number;
  springDamping?: number;
}

export interface ResponseGrid {
  t0: number;
  rate: number;
  values: Float32Array;
}

export const RESPONSE_MAX_HZ = 60;
export const RESPONSE_MAX_POINTS = 1_000_000;
const GRID_CACHE_LIMIT = 128;
const KEYS_PER_GAUGE = 2;

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));
const numberOr = (x: unknown, fallback: number) => (typeof x === 'number' && !Number.isNaN(x) ? x : fallback);

export function buildResponseGrid(
  track: Track,
  c: string,
  response: Response,
  smoothing = 0,
  interpolate = true,
): ResponseGrid {
  const samples = track.samples;
  const t0 = samples.length ? samples[0].t : 0;
  const span = samples.length ? Math.max(0, samples[samples.length - 1].t - t0) : 0;
  const rate = Math.min(RESPONSE_MAX_HZ, RESPONSE_MAX_POINTS / Math.max(1, span));
  const step = 1 / rate;
  const points = Math.max(1, Math.ceil(span * rate) + 1);
  const values = new Float32Array(points).fill(NaN);
  if (samples.length === 0) return { t0, rate, values };

  const raw = channelSeries(track, c);
  const angular = ANGLE_CHANNELS.has(c);
  const threshold = gapThreshold(samples);
  const n = Math.max(0, Math.trunc(smoothing) || 0);
  let series: ArrayLike<number> = raw;
  if (n > 0) {
    const pre = new Float64Array(raw.length);
    for (let i = 0; i < raw.length; i++) pre[i] = smoothedAt(raw, samples, i, n, angular, threshold);
    series = pre;
  }

  let index = 0;
  const last = samples.length - 1;
  const inputAt = (x: number): number => {
    while (index < last && samples[index + 1].t <= x) index++;
    const mode = gapMode(samples, c, index, x, threshold);
    if (mode === 'none') return NaN;
    if (!interpolate || index >= last || mode === 'hold') return series[index];
    return interpolateSample(c, samples, index, series[index], series[index + 1], x) ?? NaN;
  };

  let start = inputAt(t0);
  if (Number.isNaN(start)) {
    for (let i = 0; i < series.length && Number.isNaN(start); i++) start = series[i];
    if (Number.isNaN(start)) return { t0, rate, values };
  }
  index = 0;

  const omega = 2 * Math.PI * (typeof response.springFreq === 'number' && !Number.isNaN(response.springFreq) ? clamp(response.springFreq, 0.05, 60) : 0.05);
  const zeta = typeof response.springDamping === 'number' && !Number.isNaN(response.springDamping) ? clamp(response.springDamping, 0.02, 4) : 0.02;
  const tau = Math.max(0.001, numberOr(response.responseSec, 0.001));
  const smoothGain = 1 - Math.exp(-step / tau);
  const substeps = Math.max(1, Math.ceil((step * omega) / 0.35));
  const h = step / substeps;

  let z = start;
  let u = 0;
  let target = start;
  for (let k = 0; k < points; k++) {
    const input = inputAt(t0 + k * step);
    if (Number.isNaN(input)) continue;
    const q = angular ? target + angleDelta(target, input) : input;
    target = q;
    if (response.type === 'spring') {
      for (let s = 0; s < substeps; s++) {
        u += (omega * omega * (q - z) - 2 * zeta * omega * u) * h;
        z += u * h;
      }
    } else {
      z += smoothGain * (q - z);
    }
    values[k] = z;
  }
  return { t0, rate, values };
}

function responseKey(c: string, r: Response, smoothing: number, interpolate: boolean): string {
  const shape = r.type === 'spring' ? `spring|${r.springFreq}|${r.springDamping}` : `smooth|${r.responseSec}`;
  return `${c}|${shape}|${smoothing}|${interpolate}`;
}

// Grids per track in recency order (a Map keeps insertion order), and the two
// most recent keys of each gauge so a gauge's old grids can be let go.
const grids = new WeakMap<Track, Map<string, ResponseGrid>>();
const gaugeKeys = new WeakMap<Track, Map<string, string[]>>();

export function responseGridCount(track: Track): number {
  return grids.get(track)?.size ?? 0;
}

function gridFor(track: Track, key: string, build: () => ResponseGrid, gaugeId?: string): ResponseGrid {
  let cache = grids.get(track);
  if (!cache) grids.set(track, (cache = new Map()));
  let grid = cache.get(key);
  if (grid) {
    cache.delete(key);
    cache.set(key, grid);
  } else {
    grid = build();
    cache.set(key, grid);
    while (cache.size > GRID_CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  }
  if (gaugeId !== undefined) {
    let perGauge = gaugeKeys.get(track);
    if (!perGauge) gaugeKeys.set(track, (perGauge = new Map()));
    const previous = perGauge.get(gaugeId) ?? [];
    const next = [key, ...previous.filter((k) => k !== key)].slice(0, KEYS_PER_GAUGE);
    perGauge.set(gaugeId, next);
    for (const dropped of previous) {
      if (next.includes(dropped)) continue;
      const held = [...perGauge.values()].some((keys) => keys.includes(dropped));
      if (!held) cache.delete(dropped);
    }
  }
  return grid;
}

export interface AnimatedValue {
  value: number | null;
  velocity: number;
}

export function animatedValueAt(
  track: Track,
  c: string,
  t: number,
  response: Response,
  smoothing = 0,
  interpolate = true,
  gaugeId?: string,
): AnimatedValue {
  const samples = track.samples;
  if (samples.length === 0) return { value: null, velocity: 0 };
  if (samples.length < 2 || LAP_CHANNELS.has(c)) return { value: valueAt(track, c, t, smoothing, interpolate), velocity: 0 };
  const key = responseKey(c, response, smoothing, interpolate);
  const grid = gridFor(track, key, () => buildResponseGrid(track, c, response, smoothing, interpolate), gaugeId);
  const values = grid.values;
  const lastIndex = values.length - 1;
  const y = (t - grid.t0) * grid.rate;
  let value: number;
  let velocity = 0;
  if (y <= 0) value = values[0];
  else if (y >= lastIndex) value = values[lastIndex];
  else {
    const k = Math.floor(y);
    const a = values[k];
    const b = values[k + 1];
    value = a + (b - a) * (y - k);
    velocity = (b - a) * grid.rate;
  }
  if (Number.isNaN(value)) return { value: null, velocity: Number.isNaN(velocity) ? 0 : velocity };
  return { value: ANGLE_CHANNELS.has(c) ? wrap360(value) : value, velocity };
}
