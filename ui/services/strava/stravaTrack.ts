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

const finite = (v: unknown): v is number => Number.isFinite(v);

export function startDateUnix(date: unknown): number | null {
  if (finite(date)) return date;
  if (typeof date !== 'string') return null;
  const ms = Date.parse(date);
  return Number.isFinite(ms) ? ms / 1000 : null;
}

const column = (stream: unknown): unknown[] | null => (Array.isArray(stream) ? stream : null);

// One running min/max/mean per channel, in `STRAVA_CHANNELS` order.
class ChannelStats {
  readonly n = new Float64Array(STRAVA_CHANNELS.length);
  readonly min = new Float64Array(STRAVA_CHANNELS.length).fill(Infinity);
  readonly max = new Float64Array(STRAVA_CHANNELS.length).fill(-Infinity);
  readonly avg = new Float64Array(STRAVA_CHANNELS.length);

  add(channel: number, v: number): void {
    const n = ++this.n[channel];
    if (v < this.min[channel]) this.min[channel] = v;
    if (v > this.max[channel]) this.max[channel] = v;
    this.avg[channel] += (v - this.avg[channel]) / n;
  }
}

const LAT = 0, LON = 1, ELE = 2, SPEED = 3, DISTANCE = 4, HR = 5, CADENCE = 6, POWER = 7, TEMP = 8, GRADE = 9;

function addSampleStats(stats: ChannelStats, s: Sample): void {
  if (s.lat !== undefined) stats.add(LAT, s.lat);
  if (s.lon !== undefined) stats.add(LON, s.lon);
  if (s.ele !== undefined) stats.add(ELE, s.ele);
  if (s.speed !== undefined) stats.add(SPEED, s.speed);
  if (s.distance !== undefined) stats.add(DISTANCE, s.distance);
  if (s.hr !== undefined) stats.add(HR, s.hr);
  if (s.cadence !== undefined) stats.add(CADENCE, s.cadence);
  if (s.power !== undefined) stats.add(POWER, s.power);
  if (s.temp !== undefined) stats.add(TEMP, s.temp);
  if (s.grade !== undefined) stats.add(GRADE, s.grade);
}

// Built through a constructor rather than `{ t }`: the engine then keeps room
// inside each object for the channels stored after it, instead of growing a
// separate property store for every one of tens of thousands of samples.
class StravaSample {
  constructor(t: number) {
    (this as unknown as Sample).t = t;
  }
}

// One pass in a fixed key order with named stores, so samples share a few
// shapes; the statistics ride along and are only redone when the streams
// came out of order.
export function streamsToTrack(activity: StravaActivity, streams: StravaStreams): Track {
  const time = column(streams.time) ?? [];
  if (time.length < 2) throw new Error(NO_RECORDED_DATA);
  const factor = STRAVA_FOOT_SPORTS.has(activity.sport_type ?? '') ? 2 : 1;
  const latlng = column(streams.latlng);
  const altitude = column(streams.altitude);
  const velocity = column(streams.velocity_smooth);
  const distance = column(streams.distance);
  const heartrate = column(streams.heartrate);
  const cadence = column(streams.cadence);
  const watts = column(streams.watts);
  const temp = column(streams.temp);
  const grade = column(streams.grade_smooth);

  let stats = new ChannelStats();
  let samples: Sample[] = [];
  let sorted = true;
  let previous = -Infinity;
  let minLat = Infinity, maxLat = -Infinity, minLon = Infinity, maxLon = -Infinity;
  for (let i = 0; i < time.length; i++) {
    const t = time[i];
    if (!Number.isFinite(t)) continue;
    const sample = new StravaSample(t as number) as unknown as Sample;
    if (t as number < previous) sorted = false;
    previous = t as number;
    let v: unknown;
    const pair = latlng?.[i];
    if (Array.isArray(pair)) {
      const lat = pair[0], lon = pair[1];
      if (Number.isFinite(lat) && Number.isFinite(lon) && Math.abs(lat) <= 90 && Math.abs(lon) <= 180) {
        sample.lat = lat;
        sample.lon = lon;
        stats.add(LAT, lat);
        stats.add(LON, lon);
        if (lat < minLat) minLat = lat;
        if (lat > maxLat) maxLat = lat;
        if (lon < minLon) minLon = lon;
        if (lon > maxLon) maxLon = lon;
      }
    }
    if (altitude && Number.isFinite((v = altitude[i]))) stats.add(ELE, (sample.ele = v as number));
    if (velocity && Number.isFinite((v = velocity[i]))) stats.add(SPEED, (sample.speed = v as number));
    if (distance && Number.isFinite((v = distance[i]))) stats.add(DISTANCE, (sample.distance = v as number));
    if (heartrate && Number.isFinite((v = heartrate[i]))) stats.add(HR, (sample.hr = v as number));
    if (cadence && Number.isFinite((v = cadence[i]))) stats.add(CADENCE, (sample.cadence = (v as number) * factor));
    if (watts && Number.isFinite((v = watts[i]))) stats.add(POWER, (sample.power = v as number));
    if (temp && Number.isFinite((v = temp[i]))) stats.add(TEMP, (sample.temp = v as number));
    if (grade && Number.isFinite((v = grade[i]))) stats.add(GRADE, (sample.grade = v as number));
    samples.push(sample);
  }
  if (!sorted) {
    samples = samples.slice().sort((a, b) => a.t - b.t);
    stats = new ChannelStats();
    for (const s of samples) addSampleStats(stats, s);
  }
  const first = samples[0]?.t ?? 0;
  if (first !== 0) for (const s of samples) s.t -= first;

  const fieldStats: FieldStats[] = [];
  const availableFields: string[] = [];
  STRAVA_CHANNELS.forEach((field, c) => {
    if (stats.n[c] === 0) return;
    fieldStats.push({ field, min: stats.min[c], max: stats.max[c], avg: stats.avg[c] });
    availableFields.push(field);
  });
  const start = startDateUnix(activity.start_date);
  const track: Track = {
    name: String(activity.name ?? ''),
    source: 'strava',
    duration: samples.at(-1)?.t ?? 0,
    sampleCount: samples.length,
    availableFields,
    stats: fieldStats,
    samples,
    sport: STRAVA_SPORTS[activity.sport_type ?? ''] ?? 'generic',
  };
  if (start !== null) track.startUnix = start + first;
  if (minLat <= maxLat) track.bounds = { minLat, maxLat, minLon, maxLon } satisfies Bounds;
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
