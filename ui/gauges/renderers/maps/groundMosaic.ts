// The perspective basemap of the 3-D route view: the ready tiles around the
// position drawn into one mosaic per gauge, then warped onto the ground strip
// by strip with affine transforms.
import type { Ctx2D } from '../../draw/context';
import { TILE_SIZE, basemapBackground } from '../../../maps/basemaps';
import { lonLatToPixel } from '../../../maps/mercator';
import { getTile, tileGeneration } from '../../../maps/tileLoader';
import { type PixelCanvas, createCanvas } from '../../pixels/pixelPlatform';
import { type ChaseCamera, HEIGHT, unproject } from './chaseCamera';

const MOSAIC_GAUGES = 4;
const EQUATOR_MPP = 156543.03392;

export interface GroundTexture {
  z: number;
  half: number;
  metresPerPixel: number;
}

// Zoom and half-size (world pixels) of the texture for a gauge of height h.
export function groundTexture(L: number, h: number, scale: number, meanLat: number, maxZoom: number): GroundTexture {
  const n = Math.max(1, (0.62 * h) / scale);
  const g = Math.max((2.5 * HEIGHT * L) / n, 0.05);
  const cos = Math.cos((meanLat * Math.PI) / 180);
  const raw = Math.round(Math.log2((EQUATOR_MPP * cos) / g));
  const z = Math.max(3, Math.min(maxZoom, Number.isFinite(raw) ? raw : 3));
  const metresPerPixel = (EQUATOR_MPP * cos) / 2 ** z;
  const half = Math.max(64, Math.min(1100, Math.ceil((4.6 * L) / metresPerPixel)));
  return { z, half, metresPerPixel };
}

export interface TileSpan {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export function textureTiles(px: number, py: number, half: number, z: number): TileSpan {
  const n = 2 ** z;
  return {
    x0: Math.floor((px - half) / TILE_SIZE),
    x1: Math.floor((px + half) / TILE_SIZE),
    y0: Math.max(0, Math.floor((py - half) / TILE_SIZE)),
    y1: Math.min(n - 1, Math.floor((py + half) / TILE_SIZE)),
  };
}

interface Mosaic {
  key: string;
  canvas: PixelCanvas;
  span: TileSpan;
  ready: number;
}

const mosaics = new Map<string, Mosaic>();
let builds = 0;

export function mosaicBuilds(): number {
  return builds;
}

// The mosaic of the ready tiles, or nothing when none is ready yet.
export function groundMosaic(gaugeId: string, provider: string, style: string, z: number, span: TileSpan): Mosaic | null {
  const tiles: { x: number; y: number; img: CanvasImageSource }[] = [];
  for (let x = span.x0; x <= span.x1; x++) {
    for (let y = span.y0; y <= span.y1; y++) {
      const img = getTile(provider, z, x, y);
      if (img) tiles.push({ x, y, img });
    }
  }
  if (tiles.length === 0) return null;
  const key = `${provider}|${z}|${span.x0},${span.y0},${span.x1},${span.y1}|${tileGeneration()}`;
  const known = mosaics.get(gaugeId);
  if (known && known.key === key && known.ready === tiles.length) return known;
  const w = (span.x1 - span.x0 + 1) * TILE_SIZE;
  const h = (span.y1 - span.y0 + 1) * TILE_SIZE;
  const canvas = known && known.canvas.width === w && known.canvas.height === h ? known.canvas : createCanvas(w, h);
  const ctx = canvas.getContext('2d') as Ctx2D;
  ctx.fillStyle = basemapBackground(style);
  ctx.fillRect(0, 0, w, h);
  for (const t of tiles) ctx.drawImage(t.img, (t.x - span.x0) * TILE_SIZE, (t.y - span.y0) * TILE_SIZE, TILE_SIZE, TILE_SIZE);
  const mosaic: Mosaic = { key, canvas, span, ready: tiles.length };
  mosaics.delete(gaugeId);
  if (mosaics.size >= MOSAIC_GAUGES) mosaics.delete(mosaics.keys().next().value as string);
  mosaics.set(gaugeId, mosaic);
  builds++;
  return mosaic;
}

export function mosaicCount(): number {
  return mosaics.size;
}

// Warps the mosaic onto the ground below the horizon. The position is at
// world pixel (px, py) of zoom z, heading h radians clockwise from north.
export function warpMosaic(
  ctx: Ctx2D, cam: ChaseCamera, rect: { x: number; y: number; w: number; h: number }, mosaic: Mosaic, px: number, py: number,
  heading: number, tex: GroundTexture,
): void {
  const sinH = Math.sin(heading);
  const cosH = Math.cos(heading);
  const ox = mosaic.span.x0 * TILE_SIZE;
  const oy = mosaic.span.y0 * TILE_SIZE;
  const toMosaic = (x: number, y: number): [number, number] => {
    const [f, r] = unproject(cam, x, y);
    const e = f * sinH + r * cosH;
    const n = f * cosH - r * sinH;
    return [px + e / tex.metresPerPixel - ox, py - n / tex.metresPerPixel - oy];
  };
  const top = Math.ceil(cam.horizon);
  const bottom = rect.y + rect.h;
  const ground = bottom - top;
  if (!(ground > 0)) return;
  const strip = Math.max(2, Math.round(ground / 160));
  const coverage = tex.half * tex.metresPerPixel;
  const x0 = rect.x;
  const x1 = rect.x + rect.w;
  for (let y = top; y < bottom; y += strip) {
    const y1 = Math.min(bottom, y + strip);
    const [f] = unproject(cam, x0, y);
    if (f > coverage) continue;
    const p0 = toMosaic(x0, y);
    const p1 = toMosaic(x1, y);
    const p2 = toMosaic(x0, y1);
    const a = p1[0] - p0[0];
    const b = p1[1] - p0[1];
    const c = p2[0] - p0[0];
    const d = p2[1] - p0[1];
    const det = a * d - b * c;
    if (!(Math.abs(det) > 1e-12)) continue;
    const sx = x1 - x0;
    const sy = y1 - y;
    const A11 = (sx * d) / det;
    const A12 = (-sx * c) / det;
    const A21 = (-sy * b) / det;
    const A22 = (sy * a) / det;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x0, y, sx, sy);
    ctx.clip();
    ctx.transform(A11, A21, A12, A22, x0 - (A11 * p0[0] + A12 * p0[1]), y - (A21 * p0[0] + A22 * p0[1]));
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(mosaic.canvas as CanvasImageSource, 0, 0);
    ctx.restore();
  }
}

export function positionPixel(lat: number, lon: number, z: number): { x: number; y: number } {
  return lonLatToPixel(lon, lat, z);
}
