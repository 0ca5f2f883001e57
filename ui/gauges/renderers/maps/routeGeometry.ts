// A route projected to world pixels at one zoom, relative to its first
// point, thinned to about 8,000 points, with each point's sample index and
// colouring fraction.
import type { GeoBounds } from '../../../maps/mercator';
import { lonLatToPixel } from '../../../maps/mercator';
import type { Track } from '../../../telemetry/track';
import { boundsLon, hasPosition } from './routeGeo';

export const ROUTE_POINT_TARGET = 8_000;
const ZOOMS_PER_SERIES = 4;

export interface RouteGeometry {
  z: number;
  originX: number;
  originY: number;
  xs: Float64Array;
  ys: Float64Array;
  index: Int32Array;
  frac: Float64Array;
  count: number;
}

const cache = new WeakMap<Track, Map<string, RouteGeometry[]>>();

export function buildRouteGeometry(track: Track, bounds: GeoBounds, z: number, colors: Float64Array | null): RouteGeometry | null {
  const samples = track.samples;
  const wx: number[] = [];
  const wy: number[] = [];
  const wi: number[] = [];
  for (let i = 0; i < samples.length; i++) {
    const s = samples[i];
    if (!hasPosition(s)) continue;
    const p = lonLatToPixel(boundsLon(bounds, s.lon!), s.lat!, z);
    wx.push(p.x);
    wy.push(p.y);
    wi.push(i);
  }
  if (wx.length === 0) return null;
  let total = 0;
  for (let k = 1; k < wx.length; k++) total += Math.hypot(wx[k] - wx[k - 1], wy[k] - wy[k - 1]);
  const minStep = Math.max(0.75, total / ROUTE_POINT_TARGET);
  const originX = wx[0];
  const originY = wy[0];
  const keep: number[] = [0];
  for (let k = 1; k < wx.length - 1; k++) {
    const last = keep[keep.length - 1];
    if (Math.hypot(wx[k] - wx[last], wy[k] - wy[last]) >= minStep) keep.push(k);
  }
  if (wx.length > 1) keep.push(wx.length - 1);
  const count = keep.length;
  const g: RouteGeometry = {
    z, originX, originY, count,
    xs: new Float64Array(count), ys: new Float64Array(count), index: new Int32Array(count), frac: new Float64Array(count),
  };
  keep.forEach((k, j) => {
    g.xs[j] = wx[k] - originX;
    g.ys[j] = wy[k] - originY;
    g.index[j] = wi[k];
    g.frac[j] = colors ? colors[wi[k]] : NaN;
  });
  return g;
}

export function routeGeometry(track: Track, bounds: GeoBounds, z: number, seriesKey: string, colors: Float64Array | null): RouteGeometry | null {
  let perTrack = cache.get(track);
  if (!perTrack) cache.set(track, (perTrack = new Map()));
  let list = perTrack.get(seriesKey);
  if (!list) perTrack.set(seriesKey, (list = []));
  const found = list.find((g) => g.z === z);
  if (found) return found;
  const built = buildRouteGeometry(track, bounds, z, colors);
  if (!built) return null;
  if (list.length >= ZOOMS_PER_SERIES) list.shift();
  list.push(built);
  return built;
}

// How many geometry points belong to samples up to i.
export function pointsThrough(g: RouteGeometry, i: number): number {
  let lo = 0;
  let hi = g.count;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (g.index[mid] <= i) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
