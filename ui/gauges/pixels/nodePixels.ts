// Canvases and images in Node, on a Skia canvas like both web views.
import { Path2D, createCanvas, loadImage } from '@napi-rs/canvas';
import type { PixelCanvas, PixelImage, PixelPlatform } from './pixelPlatform';

export const nodePixelPlatform: PixelPlatform = {
  createCanvas: (width, height) => createCanvas(width, height) as unknown as PixelCanvas,
  loadImage: (url) => loadImage(url) as unknown as Promise<PixelImage>,
  loadSvg: (svg) => loadImage(Buffer.from(svg)) as unknown as Promise<PixelImage>,
  createPath: () => new Path2D() as unknown as globalThis.Path2D,
};
