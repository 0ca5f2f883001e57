// Counts save() and restore() on a context, so that after a failing gauge
// exactly the states it left can be unwound and the caller's own are kept.
import type { Ctx2D } from '../draw/context';

interface Depth {
  n: number;
}

const depths = new WeakMap<Ctx2D, Depth>();

export function saveDepth(ctx: Ctx2D): Depth {
  let depth = depths.get(ctx);
  if (depth) return depth;
  const counted: Depth = { n: 0 };
  const save = ctx.save;
  const restore = ctx.restore;
  Object.defineProperties(ctx, {
    save: { configurable: true, writable: true, value: () => { counted.n++; save.call(ctx); } },
    restore: { configurable: true, writable: true, value: () => { counted.n--; restore.call(ctx); } },
  });
  depths.set(ctx, counted);
  depth = counted;
  return depth;
}

// Restores until the context is back at the depth it had.
export function unwindTo(ctx: Ctx2D, depth: number): void {
  const counted = saveDepth(ctx);
  while (counted.n > depth) ctx.restore();
}
