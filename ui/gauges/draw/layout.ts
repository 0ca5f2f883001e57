// The common header row (title left, value right) and bar geometry.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D, Rect } from './context';
import { scalePx } from './scale';
import { drawStyledText, ellipsize, textWidth } from './text';
import { type Motion, drawValueWithUnit, measureValueWithUnit } from './valueText';

export { niceStep } from '../../telemetry/stats';

const finiteOr = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

export function headerY(rect: Rect, labelPx: number): number {
  return rect.y + rect.h * 0.06 + labelPx * 0.7;
}

export function headerValuePx(gauge: Gauge, labelPx: number): number {
  return (labelPx * 1.6 * finiteOr(gauge.style?.value?.size, 0.42)) / 0.42;
}

export interface HeaderRow {
  pad: number;
  y: number;
  labelPx: number;
  valuePx: number;
  motion?: Motion | null;
  unit?: string;
}

export function drawHeaderRow(ctx: Ctx2D, gauge: Gauge, rect: Rect, text: string, row: HeaderRow): void {
  const space = Math.max(1, rect.w - 2 * row.pad);
  const title = gauge.showTitle && gauge.title ? gauge.title.toUpperCase() : '';
  const unit = row.unit ?? '';
  const label = gauge.style?.label;
  const V = measureValueWithUnit(ctx, gauge, text, unit, row.valuePx, row.motion);
  const T = title && label ? textWidth(ctx, title, label, row.labelPx) : 0;
  const G = title ? 0.6 * row.labelPx : 0;
  const s = Math.min(1, space / (T + G + V));
  const valuePx = Math.max(scalePx(6), row.valuePx * Math.max(s, Math.min(1, (0.5 * space) / V)));
  if (title && label) {
    const C = space - V * (valuePx / row.valuePx) - G * s;
    const size = Math.max(scalePx(9), row.labelPx * Math.min(1, C / T));
    if (C > size) {
      const shown = ellipsize(ctx, title, label, size, C);
      drawStyledText(ctx, shown, rect.x + row.pad, row.y, label, size, { baseline: 'middle', maxWidth: C });
    }
  }
  drawValueWithUnit(ctx, gauge, text, unit, rect.x + rect.w - row.pad, row.y, valuePx, 'right', row.motion);
}

export interface BarGeometry {
  pad: number;
  x: number;
  y: number;
  w: number;
  h: number;
  rad: number;
}

export function barGeometry(gauge: Gauge, rect: Rect, withHeader: boolean): BarGeometry {
  const bar = gauge.style?.bar;
  const pad = rect.w * 0.04;
  const w = Math.max(1, rect.w - 2 * pad);
  const h = Math.max(scalePx(3), Math.min(rect.h * finiteOr(bar?.thickness, 0.25), rect.w * 0.07));
  const y = withHeader ? rect.y + rect.h - h - rect.h * 0.08 : rect.y + (rect.h - h) / 2;
  return { pad, x: rect.x + pad, y, w, h, rad: finiteOr(bar?.cornerRadius, 1) * h * 0.5 };
}

export function normalize(v: number, a: number, b: number): number {
  if (!(b > a)) return 0;
  const f = (v - a) / (b - a);
  return f < 0 ? 0 : f > 1 ? 1 : Number.isNaN(f) ? 0 : f;
}
