// Boxes in frame fractions and their rotation with a gauge about the centre
// of its layout, worked in pixels so the frame's aspect does not skew them.
import type { Gauge } from '../../../app/store';

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const rotationOf = (g: Gauge): number => {
  const r = g.style?.rotationDeg;
  return typeof r === 'number' && Number.isFinite(r) ? r : 0;
};

export const layoutBox = (g: Gauge): Box => ({ x: g.layout.x, y: g.layout.y, w: g.layout.w, h: g.layout.h });

export function rotatePoint(g: Gauge, x: number, y: number, degrees: number, W: number, H: number): { x: number; y: number } {
  if (!degrees) return { x, y };
  const cx = (g.layout.x + g.layout.w / 2) * W;
  const cy = (g.layout.y + g.layout.h / 2) * H;
  const a = (degrees * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  const px = x * W - cx;
  const py = y * H - cy;
  return { x: (cx + px * c - py * s) / W, y: (cy + px * s + py * c) / H };
}

export function rotatedBounds(g: Gauge, box: Box, W: number, H: number): Box {
  const deg = rotationOf(g);
  if (!deg || !(W > 0) || !(H > 0)) return box;
  const corners = [
    rotatePoint(g, box.x, box.y, deg, W, H),
    rotatePoint(g, box.x + box.w, box.y, deg, W, H),
    rotatePoint(g, box.x, box.y + box.h, deg, W, H),
    rotatePoint(g, box.x + box.w, box.y + box.h, deg, W, H),
  ];
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}

export const overlaps = (a: Box, b: Box): boolean =>
  a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

export function boxesDiffer(a: ReadonlyMap<string, Box>, b: ReadonlyMap<string, Box>): boolean {
  if (a.size !== b.size) return true;
  for (const [id, box] of b) {
    const old = a.get(id);
    if (!old) return true;
    if (Math.abs(old.x - box.x) > 0.0001 || Math.abs(old.y - box.y) > 0.0001 ||
      Math.abs(old.w - box.w) > 0.0001 || Math.abs(old.h - box.h) > 0.0001) return true;
  }
  return false;
}

// Insets of the ink box inside the layout box, as fractions of the layout's
// size; negative where the ink overflows.
export interface Insets {
  l: number;
  t: number;
  r: number;
  b: number;
}

export function inkInsets(layout: Box, ink: Box): Insets {
  const w = layout.w || 1;
  const h = layout.h || 1;
  return {
    l: (ink.x - layout.x) / w,
    t: (ink.y - layout.y) / h,
    r: (layout.x + layout.w - ink.x - ink.w) / w,
    b: (layout.y + layout.h - ink.y - ink.h) / h,
  };
}
