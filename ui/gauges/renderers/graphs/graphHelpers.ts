// Layout, header, dimming of the future, area paint, zero line and dot shared
// by the graph renderers.
import type { Gauge } from '../../../app/store/projectModel';
import { withAlpha } from '../../draw/colors';
import type { Ctx2D, Rect } from '../../draw/context';
import { drawHeaderRow } from '../../draw/layout';
import { gaugeValue } from '../../render/gaugeValue';
import type { RenderEnv } from '../../render/renderEnv';
import { labelColor, labelSize, num, unitShown, valueSize } from '../common';

export interface GraphLayout {
  padX: number;
  labelPx: number;
  valuePx: number;
  headY: number;
  plot: Rect;
}

export function graphLayout(gauge: Gauge, env: RenderEnv, rect: Rect, padFraction = 0.04): GraphLayout {
  const padX = rect.w * padFraction;
  const labelPx = Math.max(9 * env.px, labelSize(gauge) * rect.h);
  const valuePx = (labelPx * 1.6 * valueSize(gauge)) / 0.42;
  const headY = rect.y + 0.06 * rect.h + 0.7 * labelPx;
  const top = headY + 0.4 * Math.max(labelPx, valuePx) + 0.06 * rect.h;
  const bottom = rect.y + 0.92 * rect.h;
  return {
    padX, labelPx, valuePx, headY,
    plot: { x: rect.x + padX, y: top, w: Math.max(1, rect.w - 2 * padX), h: Math.max(1, bottom - top) },
  };
}

export function drawGraphHeader(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, rect: Rect, layout: GraphLayout): void {
  const reading = gaugeValue(gauge, env);
  drawHeaderRow(ctx, gauge, rect, reading.text, {
    pad: layout.padX, y: layout.headY, labelPx: layout.labelPx, valuePx: layout.valuePx, motion: reading.motion,
    unit: unitShown(gauge) ? reading.unitLabel : '',
  });
}

// What lies right of x (the future) is drawn at the given alpha.
export function drawSplitAtNow(ctx: Ctx2D, rect: Rect, x: number, alpha: number, draw: () => void): void {
  const cut = Math.max(rect.x, Math.min(rect.x + rect.w, Number.isFinite(x) ? x : rect.x + rect.w));
  ctx.save();
  ctx.beginPath();
  ctx.rect(rect.x, rect.y, cut - rect.x, rect.h);
  ctx.clip();
  draw();
  ctx.restore();
  if (cut >= rect.x + rect.w) return;
  ctx.save();
  ctx.beginPath();
  ctx.rect(cut, rect.y, rect.x + rect.w - cut, rect.h);
  ctx.clip();
  ctx.globalAlpha *= alpha;
  draw();
  ctx.restore();
}

export function areaGradient(ctx: Ctx2D, color: string, top: number, height: number, zeroY: number | null): CanvasGradient {
  const g = ctx.createLinearGradient(0, top, 0, top + Math.max(1e-6, height));
  const strong = withAlpha(color, 0.35);
  const clear = withAlpha(color, 0);
  g.addColorStop(0, strong);
  if (zeroY !== null && Number.isFinite(zeroY)) {
    const f = Math.max(0, Math.min(1, (zeroY - top) / Math.max(1e-6, height)));
    g.addColorStop(f, clear);
    g.addColorStop(1, strong);
  } else {
    g.addColorStop(1, clear);
  }
  return g;
}

export function drawZeroLine(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, x: number, w: number, y: number): void {
  ctx.save();
  ctx.strokeStyle = withAlpha(labelColor(gauge), 0.35);
  ctx.lineWidth = env.px;
  ctx.beginPath();
  ctx.moveTo(x, y);
  ctx.lineTo(x + w, y);
  ctx.stroke();
  ctx.restore();
}

export function drawDot(ctx: Ctx2D, x: number, y: number, r: number, fill: string, ring: string, px: number): void {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, r + 2 * px), 0, Math.PI * 2);
  ctx.fillStyle = ring;
  ctx.fill();
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, r), 0, Math.PI * 2);
  ctx.fillStyle = fill;
  ctx.fill();
}

// The gauge's smoothing and interpolation as the value pipeline reads them.
export function readOptions(gauge: Gauge): { smoothing: number; interpolate: boolean } {
  return { smoothing: num(gauge.value?.smoothing, 0), interpolate: gauge.value?.interpolate !== false };
}
