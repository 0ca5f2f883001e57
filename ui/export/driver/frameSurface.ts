// The canvas export frames are drawn on, and how each drawn frame is taken
// into the batch being filled. Where the page has offscreen canvases, a frame
// leaves as a bitmap and the compression worker reads it back: reading 8 MB of
// pixels on the page's own thread is what held the export back. Elsewhere the
// frame is read back here into the batch buffer.
import type { Ctx2D } from '../../gauges/draw/context';
import { createCanvas } from '../../gauges/pixels/pixelPlatform';
import type { FrameBatch } from '../pool';

export interface FrameSurface {
  readonly ctx: Ctx2D;
  // Takes what is drawn now as frame `k` of the batch being filled. Each frame
  // is drawn from a cleared canvas (the bitmap road leaves it cleared; the
  // drawers clear it themselves).
  take(k: number): void;
  // The first `n` frames taken, handed over for compression; a new batch starts.
  batch(n: number): FrameBatch;
  // A buffer the pool handed back, for the next batches.
  reuse(buf: ArrayBuffer): void;
  // Frames taken but never handed over are let go.
  drop(): void;
}

export function canHandOverBitmaps(): boolean {
  return typeof OffscreenCanvas === 'function' && typeof OffscreenCanvas.prototype.transferToImageBitmap === 'function';
}

function context(canvas: HTMLCanvasElement | OffscreenCanvas): Ctx2D {
  const ctx = canvas.getContext('2d', { alpha: true, willReadFrequently: true }) as Ctx2D | null;
  if (!ctx) throw new Error('Could not create a drawing surface for the export');
  return ctx;
}

function bitmapSurface(width: number, height: number): FrameSurface {
  const canvas = new OffscreenCanvas(width, height);
  const ctx = context(canvas);
  let taken: ImageBitmap[] = [];
  return {
    ctx,
    take(k) {
      // Hands over the canvas's pixels and leaves it cleared for the next frame.
      taken[k] = canvas.transferToImageBitmap();
    },
    batch(n) {
      const out = taken.slice(0, n);
      for (const b of taken.slice(n)) b.close();
      taken = [];
      return out;
    },
    reuse: () => undefined,
    drop() {
      for (const b of taken) b.close();
      taken = [];
    },
  };
}

function pixelSurface(width: number, height: number, batchFrames: number): FrameSurface {
  const ctx = context(createCanvas(width, height));
  const frameBytes = width * height * 4;
  const free: ArrayBuffer[] = [];
  let filling: ArrayBuffer | null = null;
  return {
    ctx,
    take(k) {
      filling ??= free.pop() ?? new ArrayBuffer(batchFrames * frameBytes);
      new Uint8Array(filling, k * frameBytes, frameBytes).set(ctx.getImageData(0, 0, width, height).data);
    },
    batch(n) {
      const buffer = filling ?? new ArrayBuffer(batchFrames * frameBytes);
      filling = null;
      return new Uint8Array(buffer, 0, n * frameBytes);
    },
    reuse(buf) {
      if (buf.byteLength === batchFrames * frameBytes) free.push(buf);
    },
    drop() {
      if (filling) free.push(filling);
      filling = null;
    },
  };
}

export function createFrameSurface(width: number, height: number, batchFrames: number, bitmaps = canHandOverBitmaps()): FrameSurface {
  return bitmaps ? bitmapSurface(width, height) : pixelSurface(width, height, batchFrames);
}
