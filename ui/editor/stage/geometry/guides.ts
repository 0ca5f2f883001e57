// Snapping of a guide being dragged out of a ruler or along the frame.
import { GRID_DIVISIONS, SNAP_THRESHOLD } from './snapping';

export function snapGuide(pos: number, others: readonly number[], grid: boolean): number {
  const p = Math.min(1, Math.max(0, pos));
  const lines = [0.5, ...others];
  if (grid) for (let k = 0; k <= GRID_DIVISIONS; k++) lines.push(k / GRID_DIVISIONS);
  for (const line of lines) if (Math.abs(line - p) <= SNAP_THRESHOLD) return line;
  return p;
}

export type GuideAxis = 'x' | 'y';

export interface GuideDrop {
  guides: { x: number[]; y: number[] };
  changed: boolean;
}

// The guides after a drag is released: a new one added inside, an existing
// one moved inside or removed outside.
export function dropGuide(
  guides: { x: number[]; y: number[] }, axis: GuideAxis, index: number, pos: number, inside: boolean,
): GuideDrop {
  const list = [...guides[axis]];
  if (index < 0) {
    if (!inside) return { guides, changed: false };
    list.push(pos);
  } else if (!inside) {
    list.splice(index, 1);
  } else {
    if (list[index] === pos) return { guides, changed: false };
    list[index] = pos;
  }
  return { guides: { ...guides, [axis]: list }, changed: true };
}
