// Where a route is: its bounds (compact across the antimeridian), the
// normalised shape other subsystems draw thumbnails from, the position at a
// time and the heading there.
import type { GeoBounds } from '../../../maps/mercator';
import { angleDelta } from '../../../telemetry/geo';
import { channelSeries } from '../../../telemetry/series';
import type { Sample, Track } from '../../../telemetry/track';
import { sampleIndexAt } from '../../../telemetry/valueAt';

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
export const hasPosition = (s: Sample | undefined): boolean =>
  !!s && finite(s.lat) && finite(s.lon) && Math.abs(s.lat!) <= 90 && Math.abs(s.lon!) <= 180;

const boundsCache = new WeakMap<Track, GeoBounds | null>();

export function routeBounds(track: Track): GeoBounds | null {
  if (boundsCache.has(track)) return boundsCache.get(track)!;
  let minLat = Infinity;
  let maxLat = -Infinity;
  let minLon = Infinity;
  let maxLon = -Infinity;
  let minEast = Infinity;
  let maxEast = -Infinity;
  for (const s of track.samples) {
    if (!hasPosition(s)) continue;
    const lat = s.lat!;
    const lon = s.lon!;
    if (lat < minLat) minLat = lat;
    if (lat > maxLat) maxLat = lat;
    if (lon < minLon) minLon = lon;
    if (lon > maxLon) maxLon = lon;
    const east = lon < 0 ? lon + 360 : lon;
    if (east < minEast) minEast = east;
    if (east > maxEast) maxEast = east;
  }
  let bounds: GeoBounds | null = null;
  if (minLat <= maxLat) {
    bounds = maxEast - minEast < maxLon - minLon
      ? { minLat, maxLat, minLon: minEast, maxLon: maxEast }
      : { minLat, maxLat, minLon, maxLon };
  }
  boundsCache.set(track, bounds);
  return bounds;
}

// A longitude on the side of the bounds: read plus 360 when the route
// crosses the antimeridian.
export function boundsLon(bounds: GeoBounds, lon: number): number {
  return bounds.maxLon > 180 && lon < 0 ? lon + 360 : lon;
}

export interface RoutePoints {
  points: Float64Array;
  valid: Uint8Array;
  aspect: number;
}

const pointsCache = new WeakMap<Track, RoutePoints | null>();

export function routePoints(track: Track): RoutePoints | null {
  if (pointsCache.has(track)) return pointsCache.get(track)!;
  const bounds = routeBounds(track);
  let result: RoutePoints | null = null;
  if (bounds) {
    const cos = Math.cos((((bounds.minLat + bounds.maxLat) / 2) * Math.PI) / 180);
    const width = Math.max((bounds.maxLon - bounds.minLon) * cos, 1e-9);
    const height = Math.max(bounds.maxLat - bounds.minLat, 1e-9);
    const single = bounds.maxLon === bounds.minLon && bounds.maxLat === bounds.minLat;
    const s = single ? 0 : 1 / Math.max(width, height);
    const n = track.samples.length;
    const points = new Float64Array(2 * n);
    const valid = new Uint8Array(n);
    let px = 0.5;
    let py = 0.5;
    for (let i = 0; i < n; i++) {
      const sample = track.samples[i];
      if (hasPosition(sample)) {
        px = (1 - width * s) / 2 + (boundsLon(bounds, sample.lon!) - bounds.minLon) * cos * s;
        py = (1 - height * s) / 2 + (bounds.maxLat - sample.lat!) * s;
        valid[i] = 1;
      }
      points[2 * i] = px;
      points[2 * i + 1] = py;
    }
    result = { points, valid, aspect: width / height };
  }
  pointsCache.set(track, result);
  return result;
}

export interface RoutePosition {
  lat: number;
  lon: number;
  i: number;
  f: number;
}

export function positionAt(samples: readonly Sample[], trackTime: number): RoutePosition | null {
  if (samples.length === 0 || !Number.isFinite(trackTime)) return null;
  const at = sampleIndexAt(samples, trackTime);
  let a = at;
  while (a >= 0 && !(hasPosition(samples[a]) && samples[a].t <= trackTime)) a--;
  let b = a >= 0 ? Math.max(a + 1, at) : 0;
  while (b < samples.length && !(hasPosition(samples[b]) && samples[b].t > trackTime)) b++;
  const before = a >= 0 ? samples[a] : null;
  const after = b < samples.length ? samples[b] : null;
  if (before && after) {
    const span = after.t - before.t;
    const f = span > 0 ? Math.max(0, Math.min(1, (trackTime - before.t) / span)) : 0;
    let lon = before.lon! + angleDelta(before.lon!, after.lon!) * f;
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    return { lat: before.lat! + (after.lat! - before.lat!) * f, lon, i: a, f };
  }
  if (before) return { lat: before.lat!, lon: before.lon!, i: a, f: 0 };
  if (after) return { lat: after.lat!, lon: after.lon!, i: b, f: 0 };
  return null;
}

function meanDirection(bearing: Float64Array, centre: number, half: number): number | null {
  let sx = 0;
  let sy = 0;
  for (let j = Math.max(0, centre - half); j <= Math.min(bearing.length - 1, centre + half); j++) {
    const b = bearing[j];
    if (Number.isNaN(b)) continue;
    const r = (b * Math.PI) / 180;
    sx += Math.sin(r);
    sy += Math.cos(r);
  }
  if (Math.hypot(sx, sy) < 1e-9) return null;
  return (Math.atan2(sx, sy) * 180) / Math.PI;
}

// Radians clockwise from north, or nothing when no bearing is known near i.
// Between the two windows the heading turns the short way round, so passing
// south (±180°) or north (0/360°) never swings through the other side.
export function headingAt(track: Track, i: number, f: number, smoothing: number): number | null {
  const bearing = channelSeries(track, 'bearing');
  if (bearing.length === 0) return null;
  const half = Math.max(0, Math.round(Number.isFinite(smoothing) ? smoothing : 0));
  const k = Math.max(0, Math.min(bearing.length - 1, i));
  const a = meanDirection(bearing, k, half);
  const b = k + 1 < bearing.length ? meanDirection(bearing, k + 1, half) : null;
  let deg: number | null;
  if (a !== null && b !== null) deg = a + angleDelta(a, b) * (Number.isFinite(f) ? f : 0);
  else deg = a ?? b;
  if (deg === null) return null;
  return (((deg % 360) + 360) % 360) * (Math.PI / 180);
}
