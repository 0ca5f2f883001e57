// Web-Mercator arithmetic: fitting a route's bounds onto slippy-map tiles.
import { pixelScale } from '../app/pixelScale';
import { TILE_SIZE, basemapFor } from './basemaps';

export interface GeoBounds {
  minLat: number;
  maxLat: number;
  minLon: number;
  maxLon: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface TileLayout {
  z: number;
  scale: number;
  provider: string;
  offsetX: number;
  offsetY: number;
  tiles: { x: number; y: number }[];
}

const LAT_LIMIT = 89.9999;
const FIT_MARGIN = 0.92;

export function lonLatToPixel(lon: number, lat: number, z: number): { x: number; y: number } {
  const world = TILE_SIZE * 2 ** z;
  const phi = (Math.max(-LAT_LIMIT, Math.min(LAT_LIMIT, lat)) * Math.PI) / 180;
  const s = Math.sin(phi);
  return {
    x: ((lon + 180) / 360) * world,
    y: (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * world,
  };
}

export function fitZoom(bounds: GeoBounds, w: number, h: number, maxZoom: number): number {
  const a = lonLatToPixel(bounds.minLon, bounds.maxLat, 0);
  const b = lonLatToPixel(bounds.maxLon, bounds.minLat, 0);
  const dx = Math.max(1e-9, Math.abs(b.x - a.x));
  const dy = Math.max(1e-9, Math.abs(b.y - a.y));
  const zoom = Math.log2(Math.min((FIT_MARGIN * w) / dx, (FIT_MARGIN * h) / dy));
  if (!Number.isFinite(zoom)) return 0;
  return Math.max(0, Math.min(maxZoom, zoom));
}

export function tileLayout(style: string, bounds: GeoBounds, view: Rect, fit: Rect = view): TileLayout {
  const basemap = style === 'none' ? null : basemapFor(style);
  const ps = pixelScale();
  const zf = fitZoom(bounds, fit.w / ps, fit.h / ps, basemap ? basemap.maxZoom : 20);
  const z = Math.floor(zf);
  const scale = 2 ** (zf - z) * ps;
  const a = lonLatToPixel(bounds.minLon, bounds.maxLat, z);
  const b = lonLatToPixel(bounds.maxLon, bounds.minLat, z);
  const offsetX = fit.x + (fit.w - (b.x - a.x) * scale) / 2 - a.x * scale;
  const offsetY = fit.y + (fit.h - (b.y - a.y) * scale) / 2 - a.y * scale;
  const tiles: { x: number; y: number }[] = [];
  if (basemap) {
    const span = TILE_SIZE * scale;
    const n = 2 ** z;
    const x0 = Math.floor((view.x - offsetX) / span);
    const x1 = Math.floor((view.x + view.w - offsetX) / span);
    const y0 = Math.floor((view.y - offsetY) / span);
    const y1 = Math.floor((view.y + view.h - offsetY) / span);
    for (let x = x0; x <= x1; x++) {
      for (let y = y0; y <= y1; y++) {
        if (y >= 0 && y < n) tiles.push({ x, y });
      }
    }
  }
  return { z, scale, provider: basemap ? basemap.provider : '', offsetX, offsetY, tiles };
}
