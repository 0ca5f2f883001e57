// Dragging clips and their edges: snapping to the playhead, other clips and
// whole seconds, and the gauges a drag produces.
import { type Clip, type Gauge, shiftKeyframes, snapToFrame } from '../../app/store';

export const CLIP_SNAP_PX = 7;

export interface Snapped {
  t: number;
  snapped: boolean;
}

export function otherClipEdges(gauges: readonly Gauge[], group: ReadonlySet<string>): number[] {
  const edges: number[] = [];
  for (const g of gauges) {
    for (const c of g.timeline?.clips ?? []) {
      if (!group.has(c.id)) edges.push(c.start, c.end);
    }
  }
  return edges;
}

export interface SnapContext {
  playhead: number;
  edges: readonly number[];
  extent: number;
  pps: number;
  fps: number;
}

export function snapClipTime(t: number, ctx: SnapContext): Snapped {
  const reach = CLIP_SNAP_PX / ctx.pps;
  let best: number | null = null;
  let bestDistance = Infinity;
  const consider = (c: number) => {
    const d = Math.abs(c - t);
    if (d <= reach && d <= bestDistance) {
      best = c;
      bestDistance = d;
    }
  };
  consider(ctx.playhead);
  for (const e of ctx.edges) consider(e);
  for (let s = Math.floor(t) - 1; s <= Math.ceil(t) + 1; s++) if (s >= 0 && s <= ctx.extent) consider(s);
  return best === null ? { t: snapToFrame(t, ctx.fps), snapped: false } : { t: snapToFrame(best, ctx.fps), snapped: true };
}

export type DragKind = 'move' | 'left' | 'right';

export interface DragPlan {
  kind: DragKind;
  pressedId: string;
  // The group's clips as they were when the press began.
  originals: ReadonlyMap<string, Clip>;
}

function changeClips(gauges: readonly Gauge[], change: (c: Clip) => Clip | null): Gauge[] {
  return gauges.map((g) => {
    if (!g.timeline) return g;
    let touched = false;
    const clips = g.timeline.clips.map((c) => {
      const next = change(c);
      if (!next) return c;
      touched = true;
      return next;
    });
    return touched ? { ...g, timeline: { ...g.timeline, clips } } : g;
  });
}

// The gauges with the drag applied for a pointer travel of `dt` seconds,
// starting again from the pre-drag gauges each time.
export function draggedGauges(base: readonly Gauge[], plan: DragPlan, dt: number, ctx: SnapContext): Gauge[] {
  const pressed = plan.originals.get(plan.pressedId);
  if (!pressed) return [...base];
  const frame = 1 / (ctx.fps > 0 ? ctx.fps : 30);
  if (plan.kind === 'move') {
    const start = snapClipTime(pressed.start + dt, ctx);
    let delta: number;
    if (start.snapped) delta = start.t - pressed.start;
    else {
      const end = snapClipTime(pressed.end + dt, ctx);
      delta = end.snapped ? end.t - pressed.end : start.t - pressed.start;
    }
    const earliest = Math.min(...[...plan.originals.values()].map((c) => c.start));
    delta = Math.max(delta, -earliest);
    return changeClips(base, (c) => {
      const o = plan.originals.get(c.id);
      return o ? { ...o, start: o.start + delta, end: o.end + delta } : null;
    });
  }
  let start = pressed.start;
  let end = pressed.end;
  if (plan.kind === 'left') start = Math.max(0, Math.min(snapClipTime(pressed.start + dt, ctx).t, pressed.end - frame));
  else end = Math.max(pressed.start + frame, snapClipTime(pressed.end + dt, ctx).t);
  const oldLength = pressed.end - pressed.start;
  const channels = shiftKeyframes(pressed.channels, oldLength, end - start - oldLength);
  return changeClips(base, (c) => (c.id === plan.pressedId ? { ...pressed, start, end, channels } : null));
}

// Clips whose lane row and time range meet the selection box.
export function clipsInBox(
  gauges: readonly Gauge[], laneHeight: number, box: { t0: number; t1: number; y0: number; y1: number },
): string[] {
  const ids: string[] = [];
  gauges.forEach((g, row) => {
    if (!g.timeline?.enabled) return;
    const top = row * laneHeight;
    if (top + laneHeight < box.y0 || top > box.y1) return;
    for (const c of g.timeline.clips) if (c.start <= box.t1 && c.end >= box.t0) ids.push(c.id);
  });
  return ids;
}

// Clips worth drawing: inside the window, at least 4 px after the previous
// drawn block; the dragged clip always.
export function visibleClips(clips: readonly Clip[], pps: number, fromPx: number, toPx: number, keep?: string | null): Clip[] {
  const sorted = [...clips].sort((a, b) => a.start - b.start);
  const out: Clip[] = [];
  let lastX = -Infinity;
  for (const c of sorted) {
    const x = c.start * pps;
    const w = Math.max(4, (c.end - c.start) * pps);
    const inside = x + w >= fromPx && x <= toPx;
    if (c.id === keep || (inside && x - lastX >= 4)) {
      out.push(c);
      lastX = x;
    }
  }
  return out;
}

// Distinct whole-pixel key positions of a block, at most a little over 200
// per channel.
export function keyMarkers(clip: Clip, pps: number): number[] {
  const all = new Set<number>();
  for (const channel of Object.values(clip.channels)) {
    const seen = new Set<number>();
    for (const k of channel.keys) {
      const px = Math.round(k.t * pps);
      seen.add(px);
      all.add(px);
      if (seen.size > 200) break;
    }
  }
  return [...all].sort((a, b) => a - b);
}
