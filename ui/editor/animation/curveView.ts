// Geometry of the curve editor: the graph's view, the window onto a cluster
// of keys, the sampled curve and the bezier handles.
import type { Keyframe } from '../../app/store';
import { clamp } from '../../gauges/keyframes/ease';
import { scalarAt } from '../../gauges/keyframes/keys';
import { DEFAULT_BEZIER } from './presets';

export const CURVE_PAD = 8;

export interface CurveView {
  t0: number;
  t1: number;
  min: number;
  max: number;
  width: number;
  height: number;
  F: number;
}

export function curveView(
  range: { min: number; max: number }, keys: readonly Keyframe[], F: number, width: number, height: number,
  window?: [number, number] | null,
): CurveView {
  let min = range.min;
  let max = range.max;
  for (const k of keys) {
    if (typeof k.v !== 'number') continue;
    min = Math.min(min, k.v);
    max = Math.max(max, k.v);
  }
  if (max === min) max = min + 1;
  const [t0, t1] = window ?? [0, F];
  return { t0, t1: t1 > t0 ? t1 : t0 + F, min, max, width, height, F };
}

export function xOfTime(v: CurveView, t: number): number {
  return CURVE_PAD + ((clamp(t, 0, v.F) - v.t0) / (v.t1 - v.t0)) * (v.width - 2 * CURVE_PAD);
}

export function yOfValue(v: CurveView, value: number): number {
  return CURVE_PAD + (1 - (clamp(value, v.min, v.max) - v.min) / (v.max - v.min)) * (v.height - 2 * CURVE_PAD);
}

export function timeOfX(v: CurveView, x: number): number {
  return clamp(v.t0 + ((x - CURVE_PAD) / (v.width - 2 * CURVE_PAD)) * (v.t1 - v.t0), 0, v.F);
}

export function valueOfY(v: CurveView, y: number): number {
  return clamp(v.min + (1 - (y - CURVE_PAD) / (v.height - 2 * CURVE_PAD)) * (v.max - v.min), v.min, v.max);
}

export function keyClusterWindow(times: readonly number[], F: number, focus: number): [number, number] | null {
  const sorted = [...times].sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const clusters: number[][] = [[sorted[0]]];
  for (let i = 1; i < sorted.length; i++) {
    if (sorted[i] - sorted[i - 1] > 0.3 * F) clusters.push([]);
    clusters[clusters.length - 1].push(sorted[i]);
  }
  let best = clusters[0];
  let bestDistance = Infinity;
  for (const c of clusters) {
    const first = c[0];
    const last = c[c.length - 1];
    const distance = focus < first ? first - focus : focus > last ? focus - last : 0;
    if (distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  if (best.length < 2) return null;
  const first = best[0];
  const last = best[best.length - 1];
  const padding = Math.max(0.2 * (last - first), 0.25);
  const window: [number, number] = [Math.max(0, first - padding), Math.min(F, last + padding)];
  return window[1] - window[0] >= 0.8 * F ? null : window;
}

// The selected key's time, else the playhead rounded to a quarter of the clip.
export function clusterFocus(selectedT: number | null, playhead: number, F: number): number {
  if (selectedT !== null) return selectedT;
  const quarter = F / 4;
  return Math.round(playhead / quarter) * quarter;
}

export function curvePath(keys: readonly Keyframe[], v: CurveView, identity: number): string {
  if (keys.length === 0) {
    const y = yOfValue(v, identity);
    return `M${xOfTime(v, v.t0).toFixed(2)},${y.toFixed(2)}L${xOfTime(v, v.t1).toFixed(2)},${y.toFixed(2)}`;
  }
  const times: number[] = [];
  for (let i = 0; i <= 96; i++) times.push(v.t0 + ((v.t1 - v.t0) * i) / 96);
  for (const k of keys) {
    if (k.t < v.t0 || k.t > v.t1) continue;
    times.push(k.t);
    if (k.t - 0.0001 >= v.t0) times.push(k.t - 0.0001);
  }
  times.sort((a, b) => a - b);
  return times
    .map((t, i) => `${i === 0 ? 'M' : 'L'}${xOfTime(v, t).toFixed(2)},${yOfValue(v, scalarAt(keys, t, identity)).toFixed(2)}`)
    .join('');
}

export interface Point {
  x: number;
  y: number;
}

export function bezierHandles(from: Point, to: Point, bezier: readonly number[] | undefined): [Point, Point] {
  const b = bezier && bezier.length === 4 ? bezier : DEFAULT_BEZIER;
  return [
    { x: from.x + (to.x - from.x) * b[0], y: from.y + (to.y - from.y) * b[1] },
    { x: from.x + (to.x - from.x) * b[2], y: from.y + (to.y - from.y) * b[3] },
  ];
}

export function bezierFromPointer(pointer: Point, from: Point, to: Point, graphHeight: number): [number, number] {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const py = clamp(pointer.y, 0, graphHeight);
  const bx = dx === 0 ? 0 : clamp((pointer.x - from.x) / dx, 0, 1);
  const by = dy === 0 ? 0 : clamp((py - from.y) / dy, -0.5, 1.5);
  return [bx, by];
}

export function colorStops(keys: readonly Keyframe[], F: number, fallback: string, at: (t: number) => string): string {
  if (keys.length === 0) return fallback;
  const times: number[] = [];
  for (let i = 0; i <= 48; i++) times.push((F * i) / 48);
  for (const k of keys) {
    if (k.t >= 0 && k.t <= F) times.push(k.t);
    const before = k.t - F * 0.0001;
    if (before >= 0 && before <= F) times.push(before);
  }
  times.sort((a, b) => a - b);
  return `linear-gradient(to right, ${times.map((t) => `${at(t)} ${((t / F) * 100).toFixed(3)}%`).join(', ')})`;
}
