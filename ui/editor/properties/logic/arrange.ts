// Aligning and distributing several gauges by their rotated ink bounds; locked
// gauges count for the group box but never move.
import type { Gauge } from '../../../app/store';
import type { Box } from '../../stage/geometry/box';

export type AlignEdge = 'left' | 'hcenter' | 'right' | 'top' | 'vmiddle' | 'bottom';
export type ArrangeAction = { align: AlignEdge } | { distribute: 'x' | 'y' };

interface Item {
  g: Gauge;
  b: Box;
}

function moveBy(g: Gauge, dx: number, dy: number): Gauge {
  if (dx === 0 && dy === 0) return g;
  return { ...g, layout: { ...g.layout, x: g.layout.x + dx, y: g.layout.y + dy } };
}

export function arrangeGauges(gauges: readonly Gauge[], ids: readonly string[], boundsOf: (g: Gauge) => Box, action: ArrangeAction): Gauge[] | null {
  const wanted = new Set(ids);
  const items: Item[] = gauges.filter((g) => wanted.has(g.id)).map((g) => ({ g, b: boundsOf(g) }));
  if (items.length < 2) return null;
  const L = Math.min(...items.map((i) => i.b.x));
  const T = Math.min(...items.map((i) => i.b.y));
  const R = Math.max(...items.map((i) => i.b.x + i.b.w));
  const B = Math.max(...items.map((i) => i.b.y + i.b.h));
  const delta = new Map<string, { dx: number; dy: number }>();
  if ('align' in action) {
    for (const { g, b } of items) {
      if (g.layout.locked) continue;
      const d = { dx: 0, dy: 0 };
      switch (action.align) {
        case 'left': d.dx = L - b.x; break;
        case 'hcenter': d.dx = (L + R) / 2 - (b.x + b.w / 2); break;
        case 'right': d.dx = R - (b.x + b.w); break;
        case 'top': d.dy = T - b.y; break;
        case 'vmiddle': d.dy = (T + B) / 2 - (b.y + b.h / 2); break;
        case 'bottom': d.dy = B - (b.y + b.h); break;
      }
      delta.set(g.id, d);
    }
  } else {
    if (items.length < 3) return null;
    const x = action.distribute === 'x';
    const pos = (b: Box) => (x ? b.x : b.y);
    const len = (b: Box) => (x ? b.w : b.h);
    const sorted = [...items].sort((a, b) => pos(a.b) - pos(b.b));
    const target = new Map<Item, number>();
    const last = sorted[sorted.length - 1];
    const far = x ? R : B;
    // The first gauge stays; the last goes flush with the far edge unless locked.
    target.set(sorted[0], pos(sorted[0].b));
    target.set(last, last.g.layout.locked ? pos(last.b) : far - len(last.b));
    for (const it of sorted) if (it.g.layout.locked) target.set(it, pos(it.b));
    let a = 0;
    for (let i = 1; i < sorted.length; i++) {
      if (!target.has(sorted[i])) continue;
      const between = sorted.slice(a + 1, i);
      if (between.length > 0) {
        const startEnd = target.get(sorted[a])! + len(sorted[a].b);
        const space = target.get(sorted[i])! - startEnd;
        const gap = (space - between.reduce((s, it) => s + len(it.b), 0)) / (between.length + 1);
        let at = startEnd + gap;
        for (const it of between) {
          target.set(it, at);
          at += len(it.b) + gap;
        }
      }
      a = i;
    }
    for (const it of sorted) {
      if (it.g.layout.locked) continue;
      const d = target.get(it)! - pos(it.b);
      delta.set(it.g.id, x ? { dx: d, dy: 0 } : { dx: 0, dy: d });
    }
  }
  let changed = false;
  const out = gauges.map((g) => {
    const d = delta.get(g.id);
    if (!d || (Math.abs(d.dx) < 1e-12 && Math.abs(d.dy) < 1e-12)) return g;
    changed = true;
    return moveBy(g, d.dx, d.dy);
  });
  return changed ? out : null;
}
