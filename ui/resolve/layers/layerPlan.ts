// Which layers a send is made of: the whole overlay as one frame, or one
// cropped clip per visible gauge, each with its file, track name and box.
import type { Gauge } from '../../app/store/projectModel';
import { type Ctx2D } from '../../gauges/draw/context';
import { drawGaugeSafe, drawOverlay, type RenderEnv } from '../../gauges/render';
import { gaugeInkBounds } from '../../editor/stage/inkBounds';
import type { ResolveMode } from '../types';
import { type Rect, layerBounds, maxTransformExtent } from './crop';

export interface PlannedLayer {
  draw(ctx: Ctx2D, env: RenderEnv): void;
  path: string;
  name: string;
  width: number;
  height: number;
  rect: Rect;
}

export interface PlanInput {
  mode: ResolveMode;
  width: number;
  height: number;
  inSec: number;
  outSec: number;
  layersDir: string;
  signature: string;
  extension: string;
  allGauges: readonly Gauge[];
  visible: readonly Gauge[];
  env: RenderEnv;
}

export function layerName(gauge: Gauge, position: number): string {
  return gauge.title?.trim() || gauge.kind || `Layer ${position}`;
}

export function layerStem(position: number, name: string): string {
  return `${String(position).padStart(2, '0')}-${name.replace(/[^A-Za-z0-9._-]+/g, '_').slice(0, 40)}`;
}

export function cropBox(gauge: Gauge, env: RenderEnv, inSec: number, outSec: number): Rect {
  const { W, H } = env;
  const rects: Rect[] = [gauge.layout];
  const t = env.t;
  for (const at of [inSec, (inSec + outSec) / 2, outSec]) {
    env.t = at;
    rects.push(gaugeInkBounds(gauge, env));
  }
  env.t = t;
  const extent = maxTransformExtent(gauge.timeline, W, H);
  if (!extent) return layerBounds([{ x: 0, y: 0, w: 1, h: 1 }], W, H, false, { x: 0, y: 0, sx: 1, sy: 1 });
  const animated = Boolean(gauge.timeline?.enabled) || Number(gauge.style?.rotationDeg ?? 0) !== 0;
  return layerBounds(rects, W, H, animated, extent);
}

export function planLayers(p: PlanInput): PlannedLayer[] {
  const { width: W, height: H } = p;
  if (p.visible.length === 0) return [];
  if (p.mode === 'single') {
    return [{
      draw: (ctx, env) => drawOverlay(ctx, p.allGauges, env),
      path: `${p.layersDir}/${p.signature}-overlay.${p.extension}`,
      name: 'Tessaloom Overlay',
      width: W,
      height: H,
      rect: { x: 0, y: 0, w: 1, h: 1 },
    }];
  }
  return p.visible.map((gauge, i) => {
    const name = layerName(gauge, i + 1);
    const box = cropBox(gauge, p.env, p.inSec, p.outSec);
    return {
      draw: (ctx, env) => {
        ctx.save();
        ctx.translate(-box.x, -box.y);
        drawGaugeSafe(ctx, gauge, env);
        ctx.restore();
      },
      path: `${p.layersDir}/${p.signature}-${layerStem(i + 1, name)}.${p.extension}`,
      name,
      width: box.w,
      height: box.h,
      rect: { x: box.x / W, y: box.y / H, w: box.w / W, h: box.h / H },
    };
  });
}
