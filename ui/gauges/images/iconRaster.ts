// Built-in icons as square rasters tinted in one colour.
import { iconById } from '../catalogue/icons';
import { type PixelCanvas, createCanvas, loadSvgImage } from '../pixels/pixelPlatform';
import { BoundedCache } from './boundedCache';
import { IMAGE_CACHE_LIMIT, noteImageLoaded, trackImageLoad } from './imageCache';

export const ICON_MIN_PX = 8;
// No frame is larger; a bigger request would only exhaust memory.
const ICON_MAX_PX = 16384;

interface RasterEntry {
  canvas: PixelCanvas;
  ready: boolean;
}

const rasters = new BoundedCache<string, RasterEntry>(IMAGE_CACHE_LIMIT);
const latest = new BoundedCache<string, PixelCanvas>(IMAGE_CACHE_LIMIT);

export function iconRasterSize(size: number): number {
  const px = Math.round(size);
  return Number.isFinite(px) ? Math.min(ICON_MAX_PX, Math.max(ICON_MIN_PX, px)) : ICON_MIN_PX;
}

export function iconRaster(id: string, color: string, size: number): PixelCanvas | null {
  const px = iconRasterSize(size);
  const tint = `${id}\u0000${color}`;
  const key = `${tint}\u0000${px}`;
  const cached = rasters.get(key);
  if (cached) return cached.ready ? cached.canvas : (latest.get(tint) ?? null);
  const icon = iconById(id);
  if (!icon) return null;
  let canvas: PixelCanvas;
  try {
    canvas = createCanvas(px, px);
  } catch {
    console.warn(`icon "${id}" failed to rasterize`);
    return null;
  }
  const entry: RasterEntry = { canvas, ready: false };
  rasters.set(key, entry);
  trackImageLoad(
    loadSvgImage(icon.svg)
      .then((image) => {
        const ctx = canvas.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
        if (!ctx) throw new Error('no 2d context');
        ctx.drawImage(image, 0, 0, px, px);
        ctx.globalCompositeOperation = 'source-in';
        ctx.fillStyle = color;
        ctx.fillRect(0, 0, px, px);
        entry.ready = true;
        latest.set(tint, canvas);
        noteImageLoaded();
      })
      .catch(() => console.warn(`icon "${id}" failed to rasterize`)),
  );
  return latest.get(tint) ?? null;
}
