// Strava activities as Tracks: the streams converted, the summary polyline
// decoded, and the activity that best overlaps a video.
import type { Bounds, FieldStats, Sample, Track } from '../../telemetry/track';
import { matchStartTimes, type Span } from '../../telemetry/sync';

export const STRAVA_SPORTS: Record<string, string> = {
  Ride: 'cycling', GravelRide: 'cycling', MountainBikeRide: 'cycling', VirtualRide: 'cycling', Velomobile: 'cycling',
  Handcycle: 'cycling', EBikeRide: 'e_biking', EMountainBikeRide: 'e_biking', Run: 'running', TrailRun: 'running',
  VirtualRun: 'running', Walk: 'walking', Hike: 'hiking',
};
export const STRAVA_FOOT_SPORTS = new Set(['Run', 'TrailRun', 'VirtualRun', 'Walk', 'Hike']);
export const STRAVA_CHANNELS = ['lat', 'lon', 'ele', 'speed', 'distance', 'hr', 'cadence', 'power', 'temp', 'grade'] as const;
export const NO_RECORDED_DATA = "This activity has no recorded data. Manually entered activities can't drive gauges.";

export interface StravaActivity {
  id?: number | string;
  name?: string;
  sport_type?: string;
  start_date?: string | number;
  elapsed_time?: number;
  moving_time?: number;
  [key: string]: unknown;
}

export type StravaStreams = Record<string, unknown[] | undefined>;

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function startDateUnix(date: unknown): number | null {
  if (finite(date)) return date;
  if (typeof date !== 'string') return null;
  const ms = Date.parse(date);
  return Number.isFinite(ms) ? ms / 1000 : null;
}

const PLAIN: [keyof Sample, string][] = [
  ['ele', 'altitude'], ['distance', 'distance'], ['speed', 'velocity_smooth'], ['hr', 'heartrate'],
  ['power', 'watts'], ['temp', 'temp'], ['grade', 'grade_smooth'],
];

export function streamsToTrack(activity: StravaActivity, streams: StravaStreams): Track {
  const time = Array.isArray(streams.time) ? streams.time : [];
  if (time.length < 2) throw new Error(NO_RECORDED_DATA);
  const factor = STRAVA_FOOT_SPORTS.has(activity.sport_type ?? '') ? 2 : 1;
  const latlng = streams.latlng;
  const cadence = streams.cadence;
  let samples: Sample[] = [];
  for (let i = 0; i < time.length; i++) {
    const t = time[i];
    if (!finite(t)) continue;
    const sample: Sample = { t };
    const pair = latlng?.[i];
    if (Array.isArray(pair) && finite(pair[0]) && finite(pair[1]) && Math.abs(pair[0]) <= 90 && Math.abs(pair[1]) <= 180) {
      sample.lat = pair[0];
      sample.lon = pair[1];
    }
    for (const [field, stream] of PLAIN) {
      const v = streams[stream]?.[i];
      if (finite(v)) (sample as unknown as Record<string, number>)[field] = v;
    }
    const c = cadence?.[i];
    if (finite(c)) sample.cadence = c * factor;
    samples.push(sample);
  }
  // Recorded streams are in time order already; sorting (stable) is for the rest.
  if (samples.some((s, i) => i > 0 && s.t < samples[i - 1].t)) samples = samples.slice().sort((a, b) => a.t - b.t);
  const first = samples[0]?.t ?? 0;
  if (first !== 0) for (const s of samples) s.t -= first;

  let bounds: Bounds | undefined;
  for (const s of samples) {
    if (s.lat === undefined || s.lon === undefined) continue;
    if (!bounds) bounds = { minLat: s.lat, maxLat: s.lat, minLon: s.lon, maxLon: s.lon };
    else {
      bounds.minLat = Math.min(bounds.minLat, s.lat);
      bounds.maxLat = Math.max(bounds.maxLat, s.lat);
      bounds.minLon = Math.min(bounds.minLon, s.lon);
      bounds.maxLon = Math.max(bounds.maxLon, s.lon);
    }
  }
  const stats: FieldStats[] = [];
  const availableFields: string[] = [];
  for (const field of STRAVA_CHANNELS) {
    let min = Infinity;
    let max = -Infinity;
    let avg = 0;
    let n = 0;
    for (const s of samples) {
      const v = s[field];
      if (v === undefined) continue;
      n++;
      if (v < min) min = v;
      if (v > max) max = v;
      avg += (v - avg) / n;
    }
    if (n === 0) continue;
    stats.push({ field, min, max, avg });
    availableFields.push(field);
  }
  const start = startDateUnix(activity.start_date);
  const track: Track = {
    name: String(activity.name ?? ''),
    source: 'strava',
    duration: samples.at(-1)?.t ?? 0,
    sampleCount: samples.length,
    availableFields,
    stats,
    samples,
    sport: STRAVA_SPORTS[activity.sport_type ?? ''] ?? 'generic',
  };
  if (start !== null) track.startUnix = start + first;
  if (bounds) track.bounds = bounds;
  return track;
}

export function decodePolyline(text: string): [number, number][] {
  const points: [number, number][] = [];
  let index = 0;
  let lat = 0;
  let lon = 0;
  const next = (): number | null => {
    if (index >= text.length) return null;
    let result = 0;
    let shift = 0;
    let byte: number;
    do {
      if (index >= text.length) break;
      byte = text.charCodeAt(index++) - 63;
      result |= (byte & 0x1f) << shift;
      shift += 5;
    } while (byte >= 0x20);
    return result & 1 ? ~(result >> 1) : result >> 1;
  };
  while (index < text.length) {
    const dLat = next();
    if (dLat === null) break;
    const dLon = next() ?? 0;
    lat += dLat;
    lon += dLon;
    points.push([lat / 1e5, lon / 1e5]);
  }
  return points;
}

export function bestOverlap<A extends StravaActivity>(video: Span, activities: readonly A[]): A | null {
  let best: A | null = null;
  let bestOverlapSec = 0;
  for (const activity of activities) {
    const start = startDateUnix(activity.start_date);
    if (start === null) continue;
    const dur = finite(activity.elapsed_time) && activity.elapsed_time > 0 ? activity.elapsed_time : activity.moving_time ?? 0;
    const sync = matchStartTimes(video, { start, dur }, false);
    if (sync && sync.overlapSec > bestOverlapSec) {
      best = activity;
      bestOverlapSec = sync.overlapSec;
    }
  }
  return best;
}

export function parseStravaInput(text: string): { id: string } | { short: string } | null {
  const trimmed = text.trim();
  const page = /^(?:[a-z]+:\/\/)?(?:www\.)?strava\.com\/(?:[a-z-]+\/)?activities\/(\d{5,20})(?:[/?#].*)?$/i.exec(trimmed);
  if (page) return { id: page[1] };
  const short = /^(https?:\/\/)?(strava\.app\.link\/[A-Za-z0-9_-]+)$/i.exec(trimmed);
  if (short) return { short: short[1] ? trimmed : 'https://' + trimmed };
  return null;
}
