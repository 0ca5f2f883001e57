import { haversineMeters, initialBearing, angleDelta } from './geo';
import type { ChannelKey, Sample, Track } from './track';

const G = 9.80665;

type Accessor = (s: Sample) => number | undefined | null;

const vec = (key: 'accel' | 'gyro', i: 0 | 1 | 2): Accessor => (s) => s[key]?.[i];

export const CHANNEL_ACCESSORS: Readonly<Record<string, Accessor>> = {
  lat: (s) => s.lat,
  lon: (s) => s.lon,
  ele: (s) => s.ele,
  speed: (s) => s.speed,
  pace: (s) => s.speed,
  distance: (s) => s.distance,
  calories: (s) => s.calories,
  steps: (s) => s.steps,
  hr: (s) => s.hr,
  cadence: (s) => s.cadence,
  power: (s) => s.power,
  temp: (s) => s.temp,
  grade: (s) => s.grade,
  gforce: (s) => s.gforce,
  lean: (s) => s.lean,
  heading: (s) => s.heading,
  lateralG: (s) => s.lateralG,
  longitudinalG: (s) => s.longitudinalG,
  rpm: (s) => s.rpm,
  throttle: (s) => s.throttle,
  brake: (s) => s.brake,
  gear: (s) => s.gear,
  lapIndex: (s) => s.lapIndex,
  lapTime: (s) => s.lapTime,
  deltaToBest: (s) => s.deltaToBest,
  accelX: vec('accel', 0),
  accelY: vec('accel', 1),
  accelZ: vec('accel', 2),
  gyroX: vec('gyro', 0),
  gyroY: vec('gyro', 1),
  gyroZ: vec('gyro', 2),
};

export const ANGLE_CHANNELS: ReadonlySet<string> = new Set(['bearing', 'heading']);
export const LAP_CHANNELS: ReadonlySet<string> = new Set(['lapTime', 'lapIndex', 'deltaToBest']);
export const HOLD_CHANNELS: ReadonlySet<string> = new Set([
  'calories', 'steps', 'distance', 'elevGain', 'elevLoss', 'ele', 'lat', 'lon', 'distanceHome', 'bearing',
  'heading', 'lapIndex', 'temp',
]);
const COUNTERS: ReadonlySet<string> = new Set(['calories', 'steps']);

export const isCounter = (c: string) => COUNTERS.has(c);

// A step between two samples longer than this is a recording gap.
export function gapThreshold(samples: readonly Sample[]): number {
  const n = samples.length;
  if (n < 2) return 30;
  return Math.max(30, (4 * (samples[n - 1].t - samples[0].t)) / (n - 1));
}

function finite(v: unknown): v is number {
  return typeof v === 'number' && Number.isFinite(v);
}

function readSeries(samples: readonly Sample[], read: Accessor): Float64Array {
  const out = new Float64Array(samples.length);
  for (let i = 0; i < samples.length; i++) {
    const v = read(samples[i]);
    out[i] = finite(v) ? v : NaN;
  }
  return out;
}

// Counters only grow: fill between readings, hold across gaps and drops.
function fillCounter(samples: readonly Sample[], values: Float64Array): void {
  for (let i = 0; i < values.length; i++) if (values[i] < 0) values[i] = NaN;
  const gap = gapThreshold(samples);
  let prev = -1;
  for (let i = 0; i < values.length; i++) {
    if (Number.isNaN(values[i])) continue;
    if (prev >= 0 && i - prev > 1) {
      const a = values[prev];
      const b = values[i];
      const t0 = samples[prev].t;
      const span = samples[i].t - t0;
      const interpolate = span <= gap && b >= a && span > 0;
      for (let k = prev + 1; k < i; k++) values[k] = interpolate ? a + ((b - a) * (samples[k].t - t0)) / span : a;
    }
    prev = i;
  }
  if (prev >= 0) for (let k = prev + 1; k < values.length; k++) values[k] = values[prev];
}

export function movingAverage(a: Float64Array, k: number): Float64Array {
  const n = a.length;
  const out = new Float64Array(n);
  let sum = 0;
  let count = 0;
  // Sliding window [i - k, i + k], clipped at the ends.
  for (let j = 0; j < Math.min(n, k); j++) if (!Number.isNaN(a[j])) (sum += a[j]), count++;
  for (let i = 0; i < n; i++) {
    const add = i + k;
    if (add < n && !Number.isNaN(a[add])) (sum += a[add]), count++;
    const drop = i - k - 1;
    if (drop >= 0 && !Number.isNaN(a[drop])) (sum -= a[drop]), count--;
    out[i] = count > 0 ? sum / count : NaN;
  }
  return out;
}

function elevationCounters(samples: readonly Sample[]): { gain: Float64Array; loss: Float64Array } {
  const n = samples.length;
  const gain = new Float64Array(n).fill(NaN);
  const loss = new Float64Array(n).fill(NaN);
  const idx: number[] = [];
  for (let i = 0; i < n; i++) if (finite(samples[i].ele)) idx.push(i);
  let lo = 0;
  let hi = 0;
  let windowSum = 0;
  let state: 'undecided' | 'climbing' | 'descending' = 'undecided';
  let lowest = Infinity;
  let highest = -Infinity;
  let ref = 0;
  let totalGain = 0;
  let totalLoss = 0;
  for (let j = 0; j < idx.length; j++) {
    const t = samples[idx[j]].t;
    while (hi < idx.length && samples[idx[hi]].t <= t + 5) windowSum += samples[idx[hi++]].ele!;
    while (samples[idx[lo]].t < t - 5) windowSum -= samples[idx[lo++]].ele!;
    const k = windowSum / (hi - lo);
    if (state === 'undecided') {
      lowest = Math.min(lowest, k);
      highest = Math.max(highest, k);
      if (k >= lowest + 3) (state = 'climbing'), (ref = lowest);
      else if (k <= highest - 3) (state = 'descending'), (ref = highest);
    }
    if (state === 'climbing') {
      if (k > ref) (totalGain += k - ref), (ref = k);
      else if (k <= ref - 3) (state = 'descending'), (totalLoss += ref - k), (ref = k);
    } else if (state === 'descending') {
      if (k < ref) (totalLoss += ref - k), (ref = k);
      else if (k >= ref + 3) (state = 'climbing'), (totalGain += k - ref), (ref = k);
    }
    const end = j + 1 < idx.length ? idx[j + 1] : n;
    for (let i = idx[j]; i < end; i++) (gain[i] = totalGain), (loss[i] = totalLoss);
  }
  return { gain, loss };
}

function copyFirstFromSecond(a: Float64Array): Float64Array {
  if (a.length >= 2) a[0] = a[1];
  return a;
}

function verticalSpeed(samples: readonly Sample[]): Float64Array {
  const out = new Float64Array(samples.length).fill(NaN);
  for (let i = 1; i < samples.length; i++) {
    const a = samples[i - 1];
    const b = samples[i];
    if (finite(a.ele) && finite(b.ele) && b.t > a.t) out[i] = (b.ele - a.ele) / (b.t - a.t);
  }
  return copyFirstFromSecond(out);
}

const positioned = (s: Sample) => finite(s.lat) && finite(s.lon);

function bearingSeries(samples: readonly Sample[]): Float64Array {
  const out = new Float64Array(samples.length).fill(NaN);
  let anchor: Sample | undefined;
  let bearing = NaN;
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i];
    if (positioned(s)) {
      if (!anchor) anchor = s;
      else if (haversineMeters(anchor.lat!, anchor.lon!, s.lat!, s.lon!) > 0.5) {
        bearing = initialBearing(anchor.lat!, anchor.lon!, s.lat!, s.lon!);
        anchor = s;
      }
    }
    out[i] = bearing;
  }
  return copyFirstFromSecond(out);
}

function distanceHome(samples: readonly Sample[]): Float64Array {
  const out = new Float64Array(samples.length).fill(NaN);
  const home = samples.find(positioned);
  if (!home) return out;
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i];
    if (positioned(s)) out[i] = haversineMeters(home.lat!, home.lon!, s.lat!, s.lon!);
  }
  return out;
}

function accelLongitudinal(track: Track): Float64Array {
  const samples = track.samples;
  if (track.availableFields.includes('longitudinalG')) return readSeries(samples, CHANNEL_ACCESSORS.longitudinalG);
  const raw = new Float64Array(samples.length).fill(NaN);
  for (let i = 1; i < samples.length; i++) {
    const a = samples[i - 1];
    const b = samples[i];
    if (finite(a.speed) && finite(b.speed) && b.t > a.t) raw[i] = (b.speed - a.speed) / (b.t - a.t) / G;
  }
  return movingAverage(raw, 2);
}

function accelLateral(track: Track): Float64Array {
  const samples = track.samples;
  if (track.availableFields.includes('lateralG')) return readSeries(samples, CHANNEL_ACCESSORS.lateralG);
  const bearing = channelSeries(track, 'bearing');
  const raw = new Float64Array(samples.length).fill(NaN);
  let m = 0;
  for (let h = 1; h < samples.length; h++) {
    const th = samples[h].t;
    while (m + 1 < h && samples[m + 1].t <= th - 0.5) m++;
    if (samples[m].t > th - 0.5) continue;
    const speed = samples[h].speed;
    const dt = th - samples[m].t;
    if (finite(speed) && !Number.isNaN(bearing[h]) && !Number.isNaN(bearing[m]) && dt > 0) {
      const yaw = (angleDelta(bearing[m], bearing[h]) * Math.PI) / 180 / dt;
      raw[h] = (speed * yaw) / G;
    }
  }
  return movingAverage(raw, 2);
}

export function computeChannelSeries(track: Track, channel: ChannelKey | string): Float64Array {
  const samples = track.samples;
  if (channel === 'gforce' && !track.availableFields.includes('gforce')) {
    const lat = channelSeries(track, 'accelLateral');
    const lon = channelSeries(track, 'accelLongitudinal');
    const out = new Float64Array(samples.length);
    for (let i = 0; i < out.length; i++) out[i] = Math.hypot(lat[i], lon[i]);
    return out;
  }
  const accessor = CHANNEL_ACCESSORS[channel];
  if (accessor) {
    const values = readSeries(samples, accessor);
    if (isCounter(channel)) fillCounter(samples, values);
    return values;
  }
  if (channel.startsWith('_')) return readSeries(samples, (s) => s[channel as `_${string}`]);
  switch (channel) {
    case 'elevGain':
      return elevationCounters(samples).gain;
    case 'elevLoss':
      return elevationCounters(samples).loss;
    case 'verticalSpeed':
      return verticalSpeed(samples);
    case 'bearing':
      return bearingSeries(samples);
    case 'distanceHome':
      return distanceHome(samples);
    case 'accelLongitudinal':
      return accelLongitudinal(track);
    case 'accelLateral':
      return accelLateral(track);
    case 'time': {
      const base = track.startUnix ?? 0;
      return Float64Array.from(samples, (s) => base + s.t);
    }
    default:
      return new Float64Array(samples.length).fill(NaN);
  }
}

// Sub-tracks remember where they sit in their parent, so their series are
// views of the parent's and running values count from the parent's start.
interface Slice {
  parent: Track;
  lo: number;
  length: number;
}
const slices = new WeakMap<Track, Slice>();
const seriesCache = new WeakMap<Track, Map<string, Float64Array>>();

export function registerSlice(child: Track, parent: Track, lo: number, length: number): void {
  const root = slices.get(parent);
  if (root) slices.set(child, { parent: root.parent, lo: root.lo + lo, length });
  else slices.set(child, { parent, lo, length });
}

export function sliceOf(track: Track): Slice | undefined {
  return slices.get(track);
}

export function channelSeries(track: Track, channel: ChannelKey | string): Float64Array {
  const slice = slices.get(track);
  if (slice) return channelSeries(slice.parent, channel).subarray(slice.lo, slice.lo + slice.length);
  let perTrack = seriesCache.get(track);
  if (!perTrack) seriesCache.set(track, (perTrack = new Map()));
  let series = perTrack.get(channel);
  if (!series) {
    series = computeChannelSeries(track, channel);
    perTrack.set(channel, series);
  }
  return series;
}
