// An activity's route in a unit square: longitudes shrunk by the cosine of the
// middle latitude so both axes share one scale, and the route centred.
import type { Track } from '../../telemetry/track';

export interface RouteOutline {
  points: Float64Array;
  valid: Uint8Array;
  aspect: number;
}

const isCoord = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function routeOutline(track: Track): RouteOutline | null {
  const samples = track.samples;
  let minLat = Infinity, maxLat = -Infinity, minLon = Infinity, maxLon = -Infinity;
  let any = false;
  for (const s of samples) {
    if (!isCoord(s.lat) || !isCoord(s.lon)) continue;
    any = true;
    minLat = Math.min(minLat, s.lat);
    maxLat = Math.max(maxLat, s.lat);
    minLon = Math.min(minLon, s.lon);
    maxLon = Math.max(maxLon, s.lon);
  }
  if (!any) return null;
  // A route across the antimeridian is measured on the 0 … 360 side.
  const wraps = maxLon - minLon > 180;
  const lonOf = (lon: number) => (wraps && lon < 0 ? lon + 360 : lon);
  if (wraps) {
    minLon = Infinity;
    maxLon = -Infinity;
    for (const s of samples) {
      if (!isCoord(s.lat) || !isCoord(s.lon)) continue;
      minLon = Math.min(minLon, lonOf(s.lon));
      maxLon = Math.max(maxLon, lonOf(s.lon));
    }
  }
  const cos = Math.cos((((minLat + maxLat) / 2) * Math.PI) / 180);
  const width = Math.max((maxLon - minLon) * cos, 1e-9);
  const height = Math.max(maxLat - minLat, 1e-9);
  const single = maxLon === minLon && maxLat === minLat;
  const scale = single ? 0 : 1 / Math.max(width, height);
  const points = new Float64Array(samples.length * 2);
  const valid = new Uint8Array(samples.length);
  let px = 0.5, py = 0.5;
  samples.forEach((s, i) => {
    if (isCoord(s.lat) && isCoord(s.lon)) {
      px = (1 - width * scale) / 2 + (lonOf(s.lon) - minLon) * cos * scale;
      py = (1 - height * scale) / 2 + (maxLat - s.lat) * scale;
      valid[i] = 1;
    }
    points[i * 2] = px;
    points[i * 2 + 1] = py;
  });
  return { points, valid, aspect: width / height };
}
