// The display transform of a gauge: offset, scale and rotation about an
// anchor inside its box.
import type { Ctx2D } from '../draw/context';
import type { GaugeRect } from './gaugeValue';

export interface DisplayTransform {
  dx: number;
  dy: number;
  sx: number;
  sy: number;
  rotDeg: number;
  anchorX: number;
  anchorY: number;
}

export function identityTransform(rotDeg = 0): DisplayTransform {
  return { dx: 0, dy: 0, sx: 1, sy: 1, rotDeg: Number.isFinite(rotDeg) ? rotDeg : 0, anchorX: 0.5, anchorY: 0.5 };
}

export const hasScale = (t: DisplayTransform) => t.sx !== 1 || t.sy !== 1;

export function applyTransform(ctx: Ctx2D, box: GaugeRect, t: DisplayTransform, withScale: boolean): void {
  const scale = withScale && hasScale(t);
  if (t.dx === 0 && t.dy === 0 && t.rotDeg === 0 && !scale) return;
  const ax = box.x + box.w * t.anchorX;
  const ay = box.y + box.h * t.anchorY;
  ctx.translate(ax + t.dx, ay + t.dy);
  if (t.rotDeg !== 0) ctx.rotate((t.rotDeg * Math.PI) / 180);
  if (scale) ctx.scale(t.sx, t.sy);
  ctx.translate(-ax, -ay);
}
