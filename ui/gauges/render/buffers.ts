// Offscreen buffers for gauges drawn as one layer (partial opacity, effects),
// and the blur used where the canvas has no working filter.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { type PixelCanvas, createCanvas } from '../pixels/pixelPlatform';
import type { Region } from './effects';
import { gaugeBox } from './gaugeValue';
import type { RenderEnv } from './renderEnv';
import { saveDepth, unwindTo } from './saveDepth';
import { type DisplayTransform, hasScale } from './transform';
import { drawVariant } from './variants';

export interface EffectBuffer {
  canvas: PixelCanvas;
  ctx: Ctx2D;
}

const MAX_BUFFERS = 3;
const buffers = new Map<string, EffectBuffer>();

export function effectBuffer(W: number, H: number): EffectBuffer {
  const w = Math.max(1, Math.ceil(W));
  const h = Math.max(1, Math.ceil(H));
  const key = `${w}x${h}`;
  const known = buffers.get(key);
  if (known) return known;
  const canvas = createCanvas(w, h);
  const ctx = canvas.getContext('2d', { alpha: true }) as Ctx2D | null;
  if (!ctx) throw new Error('no 2d context for an effect buffer');
  saveDepth(ctx);
  const buffer = { canvas, ctx };
  buffers.set(key, buffer);
  while (buffers.size > MAX_BUFFERS) buffers.delete(buffers.keys().next().value!);
  return buffer;
}

export function effectBufferCount(): number {
  return buffers.size;
}

// Unwinds whatever a failing renderer left saved on the buffers.
export function resetEffectBuffers(): void {
  for (const { ctx } of buffers.values()) unwindTo(ctx, 0);
}

export interface BufferedGauge extends EffectBuffer {
  region: Region;
  scaled: boolean;
}

export function bufferRegion(gauge: Gauge, env: RenderEnv, transform: DisplayTransform, scaled: boolean): Region {
  const box = gaugeBox(gauge, env);
  let { x, y, w, h } = box;
  if (scaled) {
    const ax = x + w * transform.anchorX;
    const ay = y + h * transform.anchorY;
    const x0 = ax + (x - ax) * transform.sx;
    const y0 = ay + (y - ay) * transform.sy;
    const x1 = ax + (x + w - ax) * transform.sx;
    const y1 = ay + (y + h - ay) * transform.sy;
    x = Math.min(x0, x1);
    y = Math.min(y0, y1);
    w = Math.abs(x1 - x0);
    h = Math.abs(y1 - y0);
  }
  const m = 0.75 * Math.max(w, h) + 64;
  const rw = Math.max(1, Math.min(env.W, Math.ceil(w + 2 * m)));
  const rh = Math.max(1, Math.min(env.H, Math.ceil(h + 2 * m)));
  return { x: Math.floor(x + w / 2 - rw / 2), y: Math.floor(y + h / 2 - rh / 2), w: rw, h: rh };
}

// Buffers are as large as the region a gauge needs, rounded up so gauges of
// similar size share one: a web view may copy a whole canvas each time one is
// drawn from and then drawn to again, so a frame-sized buffer costs a frame
// copy per buffered gauge.
const BUFFER_STEP = 128;
const bucket = (n: number, limit: number) => Math.max(1, Math.min(Math.ceil(limit), Math.ceil(n / BUFFER_STEP) * BUFFER_STEP));

export function renderToBuffer(gauge: Gauge, env: RenderEnv, transform: DisplayTransform): BufferedGauge {
  const box = gaugeBox(gauge, env);
  const scaled = hasScale(transform) && Math.abs(box.w * transform.sx) <= env.W && Math.abs(box.h * transform.sy) <= env.H;
  const region = bufferRegion(gauge, env, transform, scaled);
  const buffer = effectBuffer(bucket(region.w, env.W), bucket(region.h, env.H));
  const ctx = buffer.ctx;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  if ('filter' in ctx) ctx.filter = 'none';
  ctx.clearRect(0, 0, region.w, region.h);
  ctx.save();
  ctx.beginPath();
  ctx.rect(0, 0, region.w, region.h);
  ctx.clip();
  ctx.translate(-region.x, -region.y);
  if (scaled) {
    const ax = box.x + box.w * transform.anchorX;
    const ay = box.y + box.h * transform.anchorY;
    ctx.translate(ax, ay);
    ctx.scale(transform.sx, transform.sy);
    ctx.translate(-ax, -ay);
  }
  drawVariant(ctx, gauge, env);
  ctx.restore();
  return { ...buffer, region, scaled };
}

// Two scratch canvases that take turns; grown as needed, never shrunk.
const scratch: Array<{ canvas: PixelCanvas; ctx: Ctx2D } | null> = [null, null];

function scratchCanvas(i: number, w: number, h: number): { canvas: PixelCanvas; ctx: Ctx2D } {
  const known = scratch[i];
  if (known && known.canvas.width >= w && known.canvas.height >= h) return known;
  const canvas = createCanvas(Math.max(w, known?.canvas.width ?? 0), Math.max(h, known?.canvas.height ?? 0));
  const ctx = canvas.getContext('2d') as Ctx2D | null;
  if (!ctx) throw new Error('no 2d context for the blur');
  return (scratch[i] = { canvas, ctx });
}

function smooth(ctx: Ctx2D): void {
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
}

export function downsampleBlur(ctx: Ctx2D, region: Region, radius: number): void {
  const passes = Math.min(6, Math.round(Math.log2(Math.max(1, Number.isFinite(radius) ? radius : 1)) + 0.6));
  if (passes < 1 || region.w < 2 || region.h < 2) return;
  let source: CanvasImageSource = ctx.canvas as CanvasImageSource;
  let sx = region.x;
  let sy = region.y;
  let w = region.w;
  let h = region.h;
  for (let p = 0; p < passes; p++) {
    const nw = Math.max(1, Math.round(w / 2));
    const nh = Math.max(1, Math.round(h / 2));
    const target = scratchCanvas(p % 2, nw, nh);
    target.ctx.setTransform(1, 0, 0, 1, 0, 0);
    target.ctx.globalCompositeOperation = 'copy';
    smooth(target.ctx);
    target.ctx.drawImage(source, sx, sy, w, h, 0, 0, nw, nh);
    target.ctx.globalCompositeOperation = 'source-over';
    source = target.canvas as CanvasImageSource;
    sx = 0;
    sy = 0;
    w = nw;
    h = nh;
  }
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(region.x, region.y, region.w, region.h);
  smooth(ctx);
  ctx.drawImage(source, 0, 0, w, h, region.x, region.y, region.w, region.h);
  ctx.restore();
}
