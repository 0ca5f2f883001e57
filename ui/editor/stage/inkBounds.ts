// The box of the pixels a gauge really draws, measured on one shared scratch
// canvas and cached per gauge object, frame size, time and image generation.
import type { Gauge } from '../../app/store';
import { imagesLoadedCount } from '../../gauges';
import { type RenderEnv, drawGauge } from '../../gauges/render';
import { createCanvas, type PixelCanvas } from '../../gauges/pixels/pixelPlatform';
import { tileGeneration } from '../../maps/tileLoader';
import { type Box, layoutBox, rotationOf } from './geometry/box';

export const INK_ALPHA_THRESHOLD = 24;
const UNWIND_RESTORES = 32;

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

let scratch: { canvas: PixelCanvas; ctx: Ctx } | null = null;

function scratchOf(w: number, h: number): Ctx | null {
  if (scratch && scratch.canvas.width >= w && scratch.canvas.height >= h) return scratch.ctx;
  const W = Math.max(w, scratch?.canvas.width ?? 0);
  const H = Math.max(h, scratch?.canvas.height ?? 0);
  const canvas = createCanvas(W, H);
  const ctx = canvas.getContext('2d', { alpha: true, willReadFrequently: true }) as Ctx | null;
  if (!ctx) return null;
  scratch = { canvas, ctx };
  return ctx;
}

export const imageGeneration = (): number => imagesLoadedCount() + tileGeneration();

// Drawn at full opacity, unrotated and without its timeline, so fades and
// hidden clips do not shrink the box.
function measurable(g: Gauge): Gauge {
  const copy: Gauge = { ...g, style: { ...g.style, opacity: 1, rotationDeg: 0 } };
  delete copy.timeline;
  return copy;
}

export function gaugeInkBounds(gauge: Gauge, env: RenderEnv): Box {
  const fallback = layoutBox(gauge);
  const { W, H } = env;
  if (!gauge.visible || !(W > 0) || !(H > 0)) return fallback;
  const px = gauge.layout.x * W;
  const py = gauge.layout.y * H;
  const pw = gauge.layout.w * W;
  const ph = gauge.layout.h * H;
  let x0 = Math.floor(px - pw / 2);
  let y0 = Math.floor(py - ph / 2);
  let x1 = Math.ceil(px + pw * 1.5);
  let y1 = Math.ceil(py + ph * 1.5);
  const rotated = rotationOf(gauge) !== 0;
  if (!rotated) {
    x0 = Math.max(0, x0);
    y0 = Math.max(0, y0);
    x1 = Math.min(W, x1);
    y1 = Math.min(H, y1);
  }
  const rw = x1 - x0;
  const rh = y1 - y0;
  if (rw <= 0 || rh <= 0) return fallback;
  const ctx = scratchOf(Math.max(W, rw), Math.max(H, rh));
  if (!ctx) return fallback;
  const ox = rotated ? -x0 : 0;
  const oy = rotated ? -y0 : 0;
  const sx = rotated ? 0 : x0;
  const sy = rotated ? 0 : y0;
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(sx, sy, rw, rh);
  ctx.translate(ox, oy);
  try {
    drawGauge(ctx, measurable(gauge), env);
  } catch {
    for (let i = 0; i < UNWIND_RESTORES; i++) ctx.restore();
    return fallback;
  }
  ctx.restore();
  let data: Uint8ClampedArray;
  try {
    data = ctx.getImageData(sx, sy, rw, rh).data;
  } catch {
    return fallback;
  }
  let left = rw;
  let right = -1;
  let top = rh;
  let bottom = -1;
  for (let y = 0; y < rh; y++) {
    const row = y * rw * 4 + 3;
    for (let x = 0; x < rw; x++) {
      if (data[row + x * 4] > INK_ALPHA_THRESHOLD) {
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        bottom = y;
      }
    }
  }
  if (right < 0) return fallback;
  return { x: (x0 + left) / W, y: (y0 + top) / H, w: (right - left + 1) / W, h: (bottom - top + 1) / H };
}

interface CachedInk {
  W: number;
  H: number;
  t: number;
  gen: number;
  frame: number;
  box: Box;
}

// Ink boxes by gauge object; gauges are replaced on every edit, never mutated.
export class InkCache {
  private readonly map = new WeakMap<Gauge, CachedInk>();

  get(g: Gauge): CachedInk | undefined {
    return this.map.get(g);
  }

  measure(g: Gauge, env: RenderEnv, frame = 0): Box {
    const box = gaugeInkBounds(g, env);
    this.map.set(g, { W: env.W, H: env.H, t: env.t, gen: imageGeneration(), frame, box });
    return box;
  }

  // A box measured at this size and time, else a fresh measurement.
  current(g: Gauge, env: RenderEnv): Box {
    const c = this.map.get(g);
    if (c && c.W === env.W && c.H === env.H && c.t === env.t && c.gen === imageGeneration()) return c.box;
    return this.measure(g, env);
  }

  // Any box of this size, even of another time (hover).
  any(g: Gauge, env: RenderEnv): Box {
    const c = this.map.get(g);
    if (c && c.W === env.W && c.H === env.H) return c.box;
    return this.measure(g, env);
  }
}
