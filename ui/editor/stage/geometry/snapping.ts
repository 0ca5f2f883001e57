// Where a moving gauge snaps: the candidate positions in the order they are
// tried, the equal-spacing hints and the clamp that keeps centres in frame.
import type { Box, Insets } from './box';

export const SNAP_THRESHOLD = 0.01;
export const GRID_DIVISIONS = 24;

export interface Candidate {
  pos: number;
  line: number;
}

export interface SnapContext {
  others: readonly Box[];
  grid: boolean;
  safeLines: { x: number[]; y: number[] } | null;
  guides: { x: number[]; y: number[] } | null;
}

export type Axis = 'x' | 'y';

function gridLines(): number[] {
  return Array.from({ length: GRID_DIVISIONS + 1 }, (_, k) => k / GRID_DIVISIONS);
}

// Offsets from the layout's start to the ink's start, end and centre on one axis.
export function inkOffsets(ins: Insets, size: number, axis: Axis): { start: number; end: number; mid: number } {
  const a = axis === 'x' ? ins.l : ins.t;
  const b = axis === 'x' ? ins.r : ins.b;
  return { start: a * size, end: (1 - b) * size, mid: a * size + ((1 - a - b) * size) / 2 };
}

export function moveCandidates(axis: Axis, ins: Insets, size: number, ctx: SnapContext): Candidate[] {
  const { start, end, mid } = inkOffsets(ins, size, axis);
  const out: Candidate[] = [];
  const push = (line: number, offset: number) => out.push({ pos: line - offset, line });
  push(0, start);
  push(0.5, mid);
  push(1, end);
  for (const o of ctx.others) {
    const L = axis === 'x' ? o.x : o.y;
    const R = L + (axis === 'x' ? o.w : o.h);
    push(L, start);
    push(R, end);
    push(R, start);
    push(L, end);
    push((L + R) / 2, mid);
  }
  if (ctx.grid) {
    for (const line of gridLines()) {
      push(line, start);
      push(line, end);
    }
  }
  if (ctx.safeLines) {
    if (axis === 'x') for (const line of ctx.safeLines.x) push(line, end);
    else {
      for (const line of ctx.safeLines.y) {
        push(line, start);
        push(line, end);
      }
    }
  }
  if (ctx.guides) {
    for (const line of axis === 'x' ? ctx.guides.x : ctx.guides.y) {
      push(line, start);
      push(line, end);
      push(line, mid);
    }
  }
  return out;
}

export function snapToCandidates(value: number, candidates: readonly Candidate[]): Candidate | null {
  for (const c of candidates) if (Math.abs(c.pos - value) <= SNAP_THRESHOLD) return c;
  return null;
}

export interface Gap {
  from: number;
  to: number;
}

export interface SpacingCandidate {
  start: number;
  gaps: Gap[];
}

// Positions of a moving box (start on this axis, length s) that repeat a gap
// between two neighbours overlapping it on the other axis.
export function equalSpacingCandidates(axis: Axis, moving: Box, others: readonly Box[]): SpacingCandidate[] {
  const [start, len] = axis === 'x' ? ['x', 'w'] as const : ['y', 'h'] as const;
  const [cross, crossLen] = axis === 'x' ? ['y', 'h'] as const : ['x', 'w'] as const;
  const lo = moving[cross];
  const hi = lo + moving[crossLen];
  const row = others.filter((o) => o[cross] < hi && lo < o[cross] + o[crossLen]).sort((a, b) => a[start] - b[start]);
  const s = moving[len];
  const out: SpacingCandidate[] = [];
  for (let i = 0; i + 1 < row.length; i++) {
    const a = row[i];
    const b = row[i + 1];
    const aEnd = a[start] + a[len];
    const bEnd = b[start] + b[len];
    const g = b[start] - aEnd;
    if (!(g > 0.0001)) continue;
    if (g > s) {
      const at = aEnd + (g - s) / 2;
      out.push({ start: at, gaps: [{ from: aEnd, to: at }, { from: at + s, to: b[start] }] });
    }
    const after = bEnd + g;
    out.push({ start: after, gaps: [{ from: aEnd, to: b[start] }, { from: bEnd, to: after }] });
    const before = a[start] - g - s;
    out.push({ start: before, gaps: [{ from: before + s, to: a[start] }, { from: aEnd, to: b[start] }] });
  }
  return out;
}

export function pickSpacing(value: number, candidates: readonly SpacingCandidate[]): SpacingCandidate | null {
  for (const c of candidates) if (Math.abs(c.start - value) <= SNAP_THRESHOLD) return c;
  return null;
}

// Limits a delta so no moving layout's centre leaves the frame; a delta back
// towards the inside is never limited.
export function clampMoveDelta(dx: number, dy: number, origins: readonly Box[]): { dx: number; dy: number } {
  let x = dx;
  let y = dy;
  for (const o of origins) {
    const cx = o.x + o.w / 2;
    const cy = o.y + o.h / 2;
    if (x > 0 && cx + x > 1) x = Math.max(0, 1 - cx);
    if (x < 0 && cx + x < 0) x = Math.min(0, -cx);
    if (y > 0 && cy + y > 1) y = Math.max(0, 1 - cy);
    if (y < 0 && cy + y < 0) y = Math.min(0, -cy);
  }
  return { dx: x, dy: y };
}
