// Resizing the primary gauge from a corner handle of its ink box.
import type { Box, Insets } from './box';
import { SNAP_THRESHOLD } from './snapping';

export type Handle = 'nw' | 'ne' | 'sw' | 'se';
export const HANDLES: readonly Handle[] = ['nw', 'ne', 'sw', 'se'];
export const MIN_INK = 0.02;

const CURSORS = ['ew', 'nwse', 'ns', 'nesw'];

export function resizeCursor(handle: Handle, rotationDeg: number): string {
  const angle = (handle === 'nw' || handle === 'se' ? 45 : 135) + rotationDeg;
  const index = Math.round((((angle % 180) + 180) % 180) / 45) % 4;
  return `${CURSORS[index]}-resize`;
}

export interface ResizeInput {
  handle: Handle;
  start: Box;
  dx: number;
  dy: number;
  shift: boolean;
  snap: { x: number[]; y: number[] } | null;
}

export interface ResizeResult {
  box: Box;
  lines: { x: number | null; y: number | null };
}

function snapEdge(edge: number, fixed: number, east: boolean, lines: readonly number[]): number | null {
  for (const line of lines) {
    if (Math.abs(line - edge) > SNAP_THRESHOLD) continue;
    const size = east ? line - fixed : fixed - line;
    if (size >= MIN_INK) return line;
  }
  return null;
}

// The new ink box; the corner opposite the handle stays where it was.
export function resizeInk({ handle, start, dx, dy, shift, snap }: ResizeInput): ResizeResult {
  const east = handle === 'ne' || handle === 'se';
  const south = handle === 'sw' || handle === 'se';
  let w = start.w + (east ? dx : -dx);
  let h = start.h + (south ? dy : -dy);
  if (shift) {
    const k = Math.max(w / start.w, h / start.h, MIN_INK / Math.min(start.w, start.h));
    w = start.w * k;
    h = start.h * k;
  }
  w = Math.max(MIN_INK, w);
  h = Math.max(MIN_INK, h);
  const ax = east ? start.x : start.x + start.w;
  const ay = south ? start.y : start.y + start.h;
  const lines = { x: null as number | null, y: null as number | null };
  if (snap) {
    const sx = snapEdge(east ? ax + w : ax - w, ax, east, snap.x);
    if (sx !== null) {
      const nw = east ? sx - ax : ax - sx;
      if (shift) h = (h * nw) / w;
      w = nw;
      lines.x = sx;
    }
    if (!shift) {
      const sy = snapEdge(south ? ay + h : ay - h, ay, south, snap.y);
      if (sy !== null) {
        h = south ? sy - ay : ay - sy;
        lines.y = sy;
      }
    }
  }
  return { box: { x: east ? ax : ax - w, y: south ? ay : ay - h, w, h }, lines };
}

export function inkToLayout(ink: Box, ins: Insets): Box {
  const w = ink.w / Math.max(0.1, 1 - ins.l - ins.r);
  const h = ink.h / Math.max(0.1, 1 - ins.t - ins.b);
  return { x: ink.x - ins.l * w, y: ink.y - ins.t * h, w, h };
}

// Shift so the re-measured ink keeps the anchored edges of the starting ink.
export function anchorShift(handle: Handle, start: Box, measured: Box): { dx: number; dy: number } {
  const east = handle === 'ne' || handle === 'se';
  const south = handle === 'sw' || handle === 'se';
  const dx = east ? start.x - measured.x : start.x + start.w - (measured.x + measured.w);
  const dy = south ? start.y - measured.y : start.y + start.h - (measured.y + measured.h);
  return { dx, dy };
}

// For a rotated gauge: the layout shift that keeps the anchor corner where it
// was on screen, D − R·D with D the change of the layout centre, in pixels.
export function rotatedAnchorShift(startLayout: Box, next: Box, degrees: number, W: number, H: number): { dx: number; dy: number } {
  const Dx = (startLayout.x + startLayout.w / 2 - (next.x + next.w / 2)) * W;
  const Dy = (startLayout.y + startLayout.h / 2 - (next.y + next.h / 2)) * H;
  const a = (degrees * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  return { dx: (Dx - (Dx * c - Dy * s)) / W, dy: (Dy - (Dx * s + Dy * c)) / H };
}

// A pointer delta turned into the gauge's own axes.
export function unrotateDelta(dx: number, dy: number, degrees: number, W: number, H: number): { dx: number; dy: number } {
  if (!degrees) return { dx, dy };
  const a = (-degrees * Math.PI) / 180;
  const px = dx * W;
  const py = dy * H;
  return { dx: (px * Math.cos(a) - py * Math.sin(a)) / W, dy: (px * Math.sin(a) + py * Math.cos(a)) / H };
}
