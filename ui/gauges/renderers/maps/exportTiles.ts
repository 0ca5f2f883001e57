// The basemap tiles an export of a map gauge will draw, so they can be
// loaded before the first frame.
import type { Gauge, Source } from '../../../app/store/projectModel';
import { TILE_SIZE, basemapFor } from '../../../maps/basemaps';
import { lonLatToPixel } from '../../../maps/mercator';
import { sourceTrackInRange } from '../../../telemetry/timeRange';
import type { Track } from '../../../telemetry/track';
import { chaseLookahead } from './chaseCamera';
import { groundTexture } from './groundMosaic';
import { mapStyleOf, pathLayout, roundedRect } from './path';
import { meanLatitude } from './path3d';
import { boundsLon, hasPosition, routeBounds } from './routeGeo';

// Public tile servers forbid bulk downloads: the 3-D view's neighbourhood of
// every tile along a long ride at high zoom runs to tens of thousands of
// tiles, so one export asks for at most this many, nearest the route first.
export const PATH3D_EXPORT_TILE_CAP = 2_000;

export interface TileList {
  provider: string;
  z: number;
  tiles: { x: number; y: number }[];
  // Tiles left out by the cap.
  skipped: number;
}

export function pathTileList(gauge: Gauge, track: Track, W: number, H: number): TileList | null {
  const style = mapStyleOf(gauge);
  const bounds = routeBounds(track);
  if (style === 'none' || !bounds || !basemapFor(style)) return null;
  const l = gauge.layout;
  const rect = roundedRect({ x: l.x * W, y: l.y * H, w: l.w * W, h: l.h * H });
  if (!(rect.w > 0 && rect.h > 0)) return null;
  const layout = pathLayout(gauge, rect, bounds);
  return { provider: layout.provider, z: layout.z, tiles: layout.tiles, skipped: 0 };
}

export function path3dTileList(gauge: Gauge, track: Track, W: number, H: number, scale: number, cap = PATH3D_EXPORT_TILE_CAP): TileList | null {
  const style = mapStyleOf(gauge);
  const basemap = style === 'none' ? null : basemapFor(style);
  const bounds = routeBounds(track);
  if (!basemap || !bounds) return null;
  const h = Math.round(gauge.layout.h * H);
  if (!(h > 0) || !(gauge.layout.w * W > 0)) return null;
  const L = chaseLookahead(gauge.value?.lookaheadM, track);
  const tex = groundTexture(L, h, scale, meanLatitude(track), basemap.maxZoom);
  const n = 2 ** tex.z;
  const reach = Math.min(10, Math.ceil(tex.half / TILE_SIZE) + 1);
  const route = new Map<string, [number, number]>();
  for (const s of track.samples) {
    if (!hasPosition(s)) continue;
    const p = lonLatToPixel(boundsLon(bounds, s.lon!), s.lat!, tex.z);
    const x = Math.floor(p.x / TILE_SIZE);
    const y = Math.floor(p.y / TILE_SIZE);
    route.set(`${x},${y}`, [x, y]);
  }
  const seen = new Set<string>();
  const tiles: { x: number; y: number }[] = [];
  let total = 0;
  const along = [...route.values()];
  // Ring by ring around every route tile: the nearest tiles come first and
  // the cap cuts the far edge of the neighbourhood, never the road itself.
  for (let k = 0; k <= reach; k++) {
    for (const [rx, ry] of along) {
      for (let dx = -k; dx <= k; dx++) {
        for (let dy = -k; dy <= k; dy++) {
          if (Math.max(Math.abs(dx), Math.abs(dy)) !== k) continue;
          const x = rx + dx;
          const y = ry + dy;
          if (y < 0 || y >= n) continue;
          const key = `${((x % n) + n) % n},${y}`;
          if (seen.has(key)) continue;
          seen.add(key);
          total++;
          if (tiles.length < cap) tiles.push({ x, y });
        }
      }
    }
  }
  return { provider: basemap.provider, z: tex.z, tiles, skipped: total - tiles.length };
}

export function exportTileLists(gauges: readonly Gauge[], sources: readonly Source[], W: number, H: number, range: { inPoint?: number | null; outPoint?: number | null }, scale: number): { gauge: Gauge; list: TileList; is3d: boolean }[] {
  const out: { gauge: Gauge; list: TileList; is3d: boolean }[] = [];
  for (const gauge of gauges) {
    if (gauge.visible === false) continue;
    const is3d = gauge.variant === 'path3d';
    if (!is3d && gauge.variant !== 'path' && gauge.variant !== 'pathCompass') continue;
    const source = (gauge.sourceId !== undefined && sources.find((s) => s.id === gauge.sourceId)) || sources[0];
    if (!source?.track || !Array.isArray(source.track.samples)) continue;
    const track = sourceTrackInRange(source, range.inPoint, range.outPoint);
    const list = is3d ? path3dTileList(gauge, track, W, H, scale) : pathTileList(gauge, track, W, H);
    if (list && list.tiles.length > 0) out.push({ gauge, list, is3d });
  }
  return out;
}
