// The ink boxes of the selected gauges, refreshed by the render loop within
// its playback budget: every 4th frame, 4 gauges a time, round robin.
import type { Gauge } from '../../app/store';
import type { RenderEnv } from '../../gauges/render';
import type { Box } from './geometry/box';
import { boxesDiffer } from './geometry/box';
import { type InkCache, imageGeneration } from './inkBounds';

export const PLAYBACK_EVERY = 4;
export const PLAYBACK_BATCH = 4;
const RECHECK_EVERY = 32;

export interface MoveOrigin {
  before: ReadonlyMap<string, Gauge>;
  ink: ReadonlyMap<string, Box>;
}

// True when only the layout's x and y differ between the two gauges.
export function onlyPositionChanged(a: Gauge, b: Gauge): boolean {
  if (a === b) return true;
  const la = a.layout;
  const lb = b.layout;
  if (la.w !== lb.w || la.h !== lb.h || la.z !== lb.z || la.locked !== lb.locked) return false;
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of keys) {
    if (k === 'layout') continue;
    if ((a as unknown as Record<string, unknown>)[k] !== (b as unknown as Record<string, unknown>)[k]) return false;
  }
  return true;
}

export interface RefreshInput {
  gauges: readonly Gauge[];
  selectedIds: readonly string[];
  selectedId: string | null;
  playing: boolean;
  dragging: boolean;
  changed: boolean;
  move: MoveOrigin | null;
}

export class SelectionBoxes {
  boxes: Map<string, Box> = new Map();
  private n = 0;

  constructor(private readonly cache: InkCache) {}

  // The new map when it differs from the last one, else null.
  refresh(input: RefreshInput, env: RenderEnv): Map<string, Box> | null {
    if (input.selectedIds.length === 0) {
      if (this.boxes.size === 0) return null;
      this.boxes = new Map();
      return this.boxes;
    }
    const n = this.n++;
    const throttled = input.playing && !input.dragging && !input.changed;
    if (throttled && n % PLAYBACK_EVERY !== 0) return null;
    const byId = new Map(input.gauges.map((g) => [g.id, g]));
    const selected = input.selectedIds.map((id) => byId.get(id)).filter((g): g is Gauge => !!g);
    const count = selected.length;
    const batch = new Set<string>();
    if (throttled && count > PLAYBACK_BATCH) {
      const start = (Math.floor(n / PLAYBACK_EVERY) * PLAYBACK_EVERY) % count;
      for (let i = 0; i < PLAYBACK_BATCH; i++) batch.add(selected[(start + i) % count].id);
      if (input.selectedId) batch.add(input.selectedId);
    } else {
      for (const g of selected) batch.add(g.id);
    }
    const gen = imageGeneration();
    const next = new Map<string, Box>();
    for (const g of selected) {
      const cached = this.cache.get(g);
      const sameSize = cached && cached.W === env.W && cached.H === env.H;
      if (sameSize && (!batch.has(g.id) || (cached.t === env.t && cached.gen === gen && n - cached.frame < RECHECK_EVERY))) {
        next.set(g.id, cached.box);
        continue;
      }
      const before = input.move?.before.get(g.id);
      const ink = input.move?.ink.get(g.id);
      if (before && ink && onlyPositionChanged(before, g)) {
        next.set(g.id, { ...ink, x: ink.x + g.layout.x - before.layout.x, y: ink.y + g.layout.y - before.layout.y });
        continue;
      }
      next.set(g.id, this.cache.measure(g, env, n));
    }
    if (!boxesDiffer(this.boxes, next)) return null;
    this.boxes = next;
    return next;
  }
}
