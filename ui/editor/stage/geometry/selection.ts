// Picking gauges: the hit order under the pointer and box selection.
import type { Gauge } from '../../../app/store';
import { type Box, overlaps, rotationOf, rotatePoint } from './box';

// Visible gauges first, then front to back.
export function hitOrder(gauges: readonly Gauge[], hidden: (g: Gauge) => boolean): Gauge[] {
  return gauges.filter((g) => !hidden(g)).sort((a, b) => Number(b.visible) - Number(a.visible) || b.layout.z - a.layout.z);
}

export function hitTest(
  order: readonly Gauge[], x: number, y: number, inkOf: (g: Gauge) => Box, W: number, H: number, marginPx: number,
): Gauge | null {
  for (const g of order) {
    const deg = rotationOf(g);
    const p = deg ? rotatePoint(g, x, y, -deg, W, H) : { x, y };
    const b = inkOf(g);
    const mx = marginPx / W;
    const my = marginPx / H;
    if (p.x >= b.x - mx && p.x <= b.x + b.w + mx && p.y >= b.y - my && p.y <= b.y + b.h + my) return g;
  }
  return null;
}

export const MARQUEE_MIN_PX = 3;

export function marqueeSelection(
  box: Box, screenW: number, screenH: number, base: readonly string[],
  candidates: readonly { id: string; bounds: Box }[],
): { ids: string[]; primary: string | null } | null {
  if (Math.abs(box.w) * screenW < MARQUEE_MIN_PX && Math.abs(box.h) * screenH < MARQUEE_MIN_PX) return null;
  const norm: Box = {
    x: Math.min(box.x, box.x + box.w), y: Math.min(box.y, box.y + box.h), w: Math.abs(box.w), h: Math.abs(box.h),
  };
  const ids = [...base];
  for (const c of candidates) if (overlaps(norm, c.bounds) && !ids.includes(c.id)) ids.push(c.id);
  return { ids, primary: ids.at(-1) ?? null };
}
