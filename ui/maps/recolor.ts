// Dark and light looks made from OpenStreetMap's standard tiles.
import { createCanvas } from '../gauges/pixels/pixelPlatform';
import { TILE_SIZE } from './basemaps';

export type RecolorMode = 'dark' | 'light';

export function recolorPixels(data: Uint8ClampedArray | Uint8Array, mode: RecolorMode): void {
  const store = (i: number, v: number) => {
    data[i] = Math.max(0, Math.min(255, Math.round(v)));
  };
  for (let i = 0; i < data.length; i += 4) {
    const r = data[i];
    const g = data[i + 1];
    const b = data[i + 2];
    let l = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const bluish = l > 180 && b > r + 30;
    // Warm light areas (buildings, residential fill) read as white.
    if (r >= 230 && r - b >= 50) l = 255;
    if (mode === 'dark') {
      const v = bluish ? 12 : l >= 252 ? 46 : l >= 225 ? 22 : 30 + ((225 - l) / 225) * 170;
      store(i, v);
      store(i + 1, v + 2);
      store(i + 2, v + 6);
    } else {
      const v = bluish ? 224 : l >= 252 ? 255 : l >= 225 ? 236 : l >= 190 ? 214 : 60 + (l / 190) * 140;
      store(i, v);
      store(i + 1, v);
      store(i + 2, v);
    }
  }
}

type Canvas2D = HTMLCanvasElement | OffscreenCanvas;

export function createTileCanvas(): Canvas2D {
  return createCanvas(TILE_SIZE, TILE_SIZE);
}

export function recolorTile(image: CanvasImageSource, mode: RecolorMode, canvas: Canvas2D = createTileCanvas()): Canvas2D {
  const ctx = canvas.getContext('2d', { willReadFrequently: true }) as
    | CanvasRenderingContext2D
    | OffscreenCanvasRenderingContext2D
    | null;
  if (!ctx) return canvas;
  ctx.drawImage(image, 0, 0, TILE_SIZE, TILE_SIZE);
  const pixels = ctx.getImageData(0, 0, TILE_SIZE, TILE_SIZE);
  recolorPixels(pixels.data, mode);
  ctx.putImageData(pixels, 0, 0);
  return canvas;
}

let blank: Canvas2D | null = null;

// One transparent tile, shared by every blank place.
export function blankTile(): Canvas2D {
  blank ??= createTileCanvas();
  return blank;
}
