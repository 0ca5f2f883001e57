// Fitting a route into a box for the picker's thumbnails and map.

export type LatLon = readonly [number, number];

// Every n-th point, n = max(1, ⌊points / target⌋), and always the last one.
export function thinRoute<P>(points: readonly P[], target: number): P[] {
  const step = Math.max(1, Math.floor(points.length / target));
  const kept: P[] = [];
  for (let i = 0; i < points.length; i += step) kept.push(points[i]);
  if (points.length > 0 && (points.length - 1) % step !== 0) kept.push(points[points.length - 1]);
  return kept;
}

// Longitude shrunk by the cosine of the middle latitude, one scale for both
// axes, centred, north up. Null with fewer than two points.
export function fitRoute(points: readonly LatLon[], width: number, height: number, margin: number): [number, number][] | null {
  if (points.length < 2) return null;
  let minLat = Infinity, maxLat = -Infinity, minLon = Infinity, maxLon = -Infinity;
  for (const [lat, lon] of points) {
    if (lat < minLat) minLat = lat;
    if (lat > maxLat) maxLat = lat;
    if (lon < minLon) minLon = lon;
    if (lon > maxLon) maxLon = lon;
  }
  const cos = Math.cos((((minLat + maxLat) / 2) * Math.PI) / 180);
  const spanX = Math.max((maxLon - minLon) * cos, 0.000001);
  const spanY = Math.max(maxLat - minLat, 0.000001);
  const scale = Math.min((width - 2 * margin) / spanX, (height - 2 * margin) / spanY);
  const offX = (width - ((maxLon - minLon) * cos) * scale) / 2;
  const offY = (height - (maxLat - minLat) * scale) / 2;
  return points.map(([lat, lon]) => [offX + (lon - minLon) * cos * scale, height - offY - (lat - minLat) * scale]);
}

export const pathData = (xy: readonly (readonly [number, number])[]) =>
  xy.map(([x, y], i) => `${i ? 'L' : 'M'}${x.toFixed(1)} ${y.toFixed(1)}`).join('');
