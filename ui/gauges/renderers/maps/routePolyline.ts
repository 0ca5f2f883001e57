// The route as a smoothed polyline, one stroke per colour bucket: a ramp
// costs at most 24 strokes however long the route is.
import { colorRamp } from '../../draw/colors';
import type { Ctx2D } from '../../draw/context';

export const ROUTE_BUCKETS = 24;

export interface HeadPoint {
  x: number;
  y: number;
  frac: number;
}

export function drawRoutePolyline(
  ctx: Ctx2D, xs: ArrayLike<number>, ys: ArrayLike<number>, count: number, head: HeadPoint | null, color: string,
  fractions: ArrayLike<number> | null, ramp: readonly string[] | null,
): void {
  const n = count + (head ? 1 : 0);
  if (n < 2) return;
  const X = (k: number) => (k < count ? xs[k] : head!.x);
  const Y = (k: number) => (k < count ? ys[k] : head!.y);
  const F = (k: number) => {
    const f = k < count ? (fractions ? fractions[k] : 0) : head!.frac;
    return Number.isNaN(f) ? 0 : f;
  };
  if (!ramp || !fractions) {
    ctx.beginPath();
    ctx.moveTo(X(0), Y(0));
    for (let k = 0; k < n - 1; k++) {
      const x0 = X(k);
      const y0 = Y(k);
      const x1 = X(k + 1);
      const y1 = Y(k + 1);
      ctx.lineTo(0.75 * x0 + 0.25 * x1, 0.75 * y0 + 0.25 * y1);
      ctx.lineTo(0.25 * x0 + 0.75 * x1, 0.25 * y0 + 0.75 * y1);
    }
    ctx.lineTo(X(n - 1), Y(n - 1));
    ctx.strokeStyle = color;
    ctx.stroke();
    return;
  }
  const paths: (Array<number> | null)[] = new Array(ROUTE_BUCKETS).fill(null);
  let lastBucket = -1;
  let px = X(0);
  let py = Y(0);
  // Each smoothed piece goes to the bucket of the unsmoothed segment it came
  // from; a run of pieces in one bucket stays one subpath.
  const piece = (bucket: number, x: number, y: number) => {
    let list = paths[bucket];
    if (!list) paths[bucket] = list = [];
    if (bucket !== lastBucket) list.push(NaN, px, py);
    list.push(x, y);
    lastBucket = bucket;
    px = x;
    py = y;
  };
  for (let k = 0; k < n - 1; k++) {
    const bucket = Math.min(ROUTE_BUCKETS - 1, Math.max(0, Math.floor(F(k + 1) * ROUTE_BUCKETS)));
    const x0 = X(k);
    const y0 = Y(k);
    const x1 = X(k + 1);
    const y1 = Y(k + 1);
    piece(bucket, 0.75 * x0 + 0.25 * x1, 0.75 * y0 + 0.25 * y1);
    piece(bucket, 0.25 * x0 + 0.75 * x1, 0.25 * y0 + 0.75 * y1);
    if (k === n - 2) piece(bucket, x1, y1);
  }
  for (let b = 0; b < ROUTE_BUCKETS; b++) {
    const list = paths[b];
    if (!list) continue;
    ctx.beginPath();
    for (let j = 0; j < list.length; ) {
      if (Number.isNaN(list[j])) {
        ctx.moveTo(list[j + 1], list[j + 2]);
        j += 3;
      } else {
        ctx.lineTo(list[j], list[j + 1]);
        j += 2;
      }
    }
    ctx.strokeStyle = colorRamp(b / (ROUTE_BUCKETS - 1), ramp);
    ctx.stroke();
  }
}
