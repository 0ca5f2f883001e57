// Eases of keyframe segments and the cubic-Bezier solver. Pure functions.
import type { Keyframe } from '../../app/store/projectModel';

export function clamp(v: number, lo: number, hi: number): number {
  return v < lo ? lo : v > hi ? hi : v;
}

export function namedEase(name: string, p: number): number {
  switch (name) {
    case 'linear':
      return p;
    case 'easeIn':
      return p * p;
    case 'easeOut':
      return 1 - (1 - p) * (1 - p);
    case 'easeInOut':
      return p < 0.5 ? 2 * p * p : 1 - ((2 - 2 * p) * (2 - 2 * p)) / 2;
    default:
      return p;
  }
}

const EPSILON = 0.000001;
const NEWTON_STEPS = 8;
// Halving [0, 1] this often reaches the last bit of a double.
const BISECTION_STEPS = 64;

// The curve from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2),
// evaluated where its x equals `x`.
export function solveCubicBezier(x1: number, y1: number, x2: number, y2: number, x: number): number {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const cx = 3 * x1;
  const bx = 3 * (x2 - x1) - cx;
  const ax = 1 - cx - bx;
  const cy = 3 * y1;
  const by = 3 * (y2 - y1) - cy;
  const ay = 1 - cy - by;
  const X = (s: number) => ((ax * s + bx) * s + cx) * s;
  const Y = (s: number) => ((ay * s + by) * s + cy) * s;
  let s = x;
  for (let i = 0; i < NEWTON_STEPS; i++) {
    const err = X(s) - x;
    if (Math.abs(err) < EPSILON) return Y(s);
    const slope = (3 * ax * s + 2 * bx) * s + cx;
    if (Math.abs(slope) < EPSILON) break;
    s -= err / slope;
  }
  let low = 0;
  let high = 1;
  s = x;
  for (let i = 0; i < BISECTION_STEPS && low < high; i++) {
    const v = X(s);
    if (Math.abs(v - x) < EPSILON) break;
    if (v < x) low = s;
    else high = s;
    s = (low + high) / 2;
  }
  return Y(s);
}

export function easeProgress(key: Pick<Keyframe, 'ease' | 'bezier'>, p: number): number {
  if (key.ease === 'hold') return p >= 1 ? 1 : 0;
  const b = key.bezier;
  if (key.ease === 'bezier' && Array.isArray(b) && b.length >= 4) {
    return solveCubicBezier(clamp(b[0], 0, 1), b[1], clamp(b[2], 0, 1), b[3], p);
  }
  return namedEase(key.ease, p);
}
