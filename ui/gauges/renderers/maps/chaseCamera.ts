// The chase camera of the 3-D route view: look-ahead, projection of ground
// points in metres (forward, right of the position) to the gauge and back.
import type { Rect } from '../../draw/context';
import { channelStats } from '../../../telemetry/stats';
import { channelSeries } from '../../../telemetry/series';
import type { Track } from '../../../telemetry/track';
import { boundedLookahead } from '../lookahead';

export const HORIZON_ROW = 0.32;
export const CAMERA_ROW = 0.94;
export const BEHIND = 0.22;
export const HEIGHT = 0.17;
export const NEAR = 0.2;
export const AHEAD = 4;

const speeds = new WeakMap<Track, number>();

function meanSpeed(track: Track): number {
  const known = speeds.get(track);
  if (known !== undefined) return known;
  const samples = track.samples;
  const d = channelSeries(track, 'distance');
  let a = -1;
  let b = -1;
  for (let i = 0; i < d.length; i++) if (!Number.isNaN(d[i])) {
    if (a < 0) a = i;
    b = i;
  }
  let v = NaN;
  if (a >= 0 && b > a && samples[b].t > samples[a].t) v = (d[b] - d[a]) / (samples[b].t - samples[a].t);
  if (!(v > 0)) {
    const s = channelStats(track, 'speed');
    v = s && Number.isFinite(s.min) && Number.isFinite(s.max) ? (s.min + s.max) / 2 : NaN;
  }
  if (!(v > 0)) v = 5;
  speeds.set(track, v);
  return v;
}

export function chaseLookahead(lookaheadM: unknown, track: Track): number {
  const own = boundedLookahead(lookaheadM);
  if (own !== null) return own;
  return Math.max(20, Math.min(1500, meanSpeed(track) * 7));
}

export interface ChaseCamera {
  L: number;
  cx: number;
  horizon: number;
  camera: number;
  bottom: number;
  V: number;
  F: number;
  near: number;
}

export function chaseCamera(rect: Rect, L: number): ChaseCamera {
  const horizon = rect.y + HORIZON_ROW * rect.h;
  const camera = rect.y + CAMERA_ROW * rect.h;
  const V = ((camera - horizon) * BEHIND * L) / (HEIGHT * L);
  return { L, cx: rect.x + rect.w / 2, horizon, camera, bottom: rect.y + rect.h, V, F: Math.min(V, 0.55 * rect.w), near: NEAR * L };
}

// Depth of a ground point forward f metres of the position.
export const depthOf = (cam: ChaseCamera, f: number) => f + BEHIND * cam.L;

export function project(cam: ChaseCamera, f: number, r: number): [number, number] | null {
  const d = depthOf(cam, f);
  if (!(d > cam.near)) return null;
  return [cam.cx + (cam.F * r) / d, cam.horizon + (cam.V * HEIGHT * cam.L) / d];
}

// The ground point under a screen point below the horizon.
export function unproject(cam: ChaseCamera, x: number, y: number): [number, number] {
  const d = (cam.V * HEIGHT * cam.L) / Math.max(1e-9, y - cam.horizon);
  return [d - BEHIND * cam.L, ((x - cam.cx) * d) / cam.F];
}

// A ground segment cut to the part in front of the near plane (and before
// the far limit when given), or nothing when none of it is.
export function clipGround(
  cam: ChaseCamera, a: [number, number], b: [number, number], far = Infinity,
): [[number, number], [number, number]] | null {
  const lo = cam.near - BEHIND * cam.L + 1e-6 * cam.L;
  const [f0, r0] = a;
  const [f1, r1] = b;
  let t0 = 0;
  let t1 = 1;
  const df = f1 - f0;
  for (const [edge, sign] of [[lo, 1], [far, -1]] as const) {
    if (!Number.isFinite(edge)) continue;
    // Keep sign × (f − edge) ≥ 0.
    const p = sign * df;
    const q = sign * (f0 - edge);
    if (p === 0) {
      if (q < 0) return null;
      continue;
    }
    const t = -q / p;
    if (p > 0) t0 = Math.max(t0, t);
    else t1 = Math.min(t1, t);
  }
  if (t0 > t1) return null;
  const at = (t: number): [number, number] => [f0 + df * t, r0 + (r1 - r0) * t];
  return [at(t0), at(t1)];
}
