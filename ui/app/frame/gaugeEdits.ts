// Keyboard edits of the selected gauges: nudge and duplicate.
import { type Gauge, type Resolution, cloneClip, newId } from '../store';

// Moves unlocked selected gauges by whole frame pixels; the step shrinks so
// that no moving gauge's centre leaves the frame, and never reverses.
export function nudgeGauges(gauges: readonly Gauge[], ids: readonly string[], dxPx: number, dyPx: number, frame: Resolution): Gauge[] | null {
  const wanted = new Set(ids);
  const moving = gauges.filter((g) => wanted.has(g.id) && !g.layout.locked);
  if (moving.length === 0) return null;
  let dx = dxPx / frame.width;
  let dy = dyPx / frame.height;
  for (const g of moving) {
    const { x, y, w, h } = g.layout;
    const [minX, maxX, minY, maxY] = [-w / 2, 1 - w / 2, -h / 2, 1 - h / 2];
    if (dx > 0) dx = Math.max(0, Math.min(dx, maxX - x));
    if (dx < 0) dx = Math.min(0, Math.max(dx, minX - x));
    if (dy > 0) dy = Math.max(0, Math.min(dy, maxY - y));
    if (dy < 0) dy = Math.min(0, Math.max(dy, minY - y));
  }
  if (dx === 0 && dy === 0) return null;
  const moved = new Set(moving.map((g) => g.id));
  return gauges.map((g) => (moved.has(g.id) ? { ...g, layout: { ...g.layout, x: g.layout.x + dx, y: g.layout.y + dy } } : g));
}

export function duplicateGauges(gauges: readonly Gauge[], ids: readonly string[]): { gauges: Gauge[]; copies: string[] } | null {
  const wanted = new Set(ids);
  const chosen = gauges.filter((g) => wanted.has(g.id)).sort((a, b) => a.layout.z - b.layout.z);
  if (chosen.length === 0) return null;
  let z = Math.max(...gauges.map((g) => g.layout.z));
  const copies = chosen.map((g) => {
    const { w, h } = g.layout;
    const copy: Gauge = {
      ...structuredClone(g),
      id: newId('g'),
      layout: {
        ...g.layout,
        x: Math.min(g.layout.x + 0.01, 1 - w / 2),
        y: Math.min(g.layout.y + 0.01, 1 - h / 2),
        z: ++z,
        locked: false,
      },
    };
    if (g.timeline) copy.timeline = { ...g.timeline, clips: g.timeline.clips.map(cloneClip) };
    return copy;
  });
  return { gauges: [...gauges, ...copies], copies: copies.map((g) => g.id) };
}
