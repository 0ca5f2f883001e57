// The colours graphs and routes take from a gauge's path fill.
import type { Gauge } from '../../../app/store/projectModel';
import { valueFont } from '../common';

export function pathColor(gauge: Gauge): string {
  const fill = gauge.style?.path?.fill;
  if (fill?.type === 'solid' && typeof fill.color === 'string') return fill.color;
  const stop = fill?.type === 'gradient' ? fill.gradient?.stops?.[0] : undefined;
  if (stop && typeof stop.color === 'string') return stop.color;
  return valueFont(gauge).color;
}

export function pathWidth(gauge: Gauge): number {
  const w = gauge.style?.path?.width;
  return typeof w === 'number' && Number.isFinite(w) ? w : 3;
}
