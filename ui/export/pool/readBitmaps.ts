// Reads bitmaps back to RGBA in a worker, through one reused surface: copied
// onto it unscaled and read with getImageData, a frame comes out exactly as a
// read-back of the canvas it was drawn on would give it.
type Surface = OffscreenCanvasRenderingContext2D;

let surface: Surface | null = null;

function surfaceFor(width: number, height: number): Surface {
  if (surface && surface.canvas.width === width && surface.canvas.height === height) return surface;
  const ctx = new OffscreenCanvas(width, height).getContext('2d', { alpha: true, willReadFrequently: true });
  if (!ctx) throw new Error('worker could not create a drawing surface');
  ctx.globalCompositeOperation = 'copy';
  ctx.imageSmoothingEnabled = false;
  surface = ctx;
  return ctx;
}

export function readBitmap(bitmap: ImageBitmap, frameLen: number): Uint8Array {
  const { width, height } = bitmap;
  if (width * height * 4 !== frameLen) {
    bitmap.close();
    throw new Error(`frame of ${width}×${height} is not ${frameLen} bytes`);
  }
  const ctx = surfaceFor(width, height);
  ctx.drawImage(bitmap, 0, 0);
  bitmap.close();
  const data = ctx.getImageData(0, 0, width, height).data;
  return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
}
