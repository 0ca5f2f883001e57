// The box a separate layer is cropped to: every pixel the gauge may draw over
// its animation, with room for motion, rotation and easing overshoot.
import type { Keyframe, Timeline } from '../../app/store/projectModel';

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface TransformExtent {
  x: number;
  y: number;
  sx: number;
  sy: number;
}

type RangeKey = Pick<Keyframe, 't' | 'v' | 'ease' | 'bezier'>;

export function animatedKeyRange(keys: readonly RangeKey[]): [number, number] {
  const sorted = [...keys].sort((a, b) => a.t - b.t);
  let min = Infinity;
  let max = -Infinity;
  sorted.forEach((k, i) => {
    const n = sorted[i + 1];
    const v = Number(k.v);
    let lo = 0;
    let hi = 1;
    if (n && k.ease === 'bezier' && Array.isArray(k.bezier)) {
      lo = Math.min(0, k.bezier[1], k.bezier[3]);
      hi = Math.max(1, k.bezier[1], k.bezier[3]);
    }
    for (const p of [lo, hi]) {
      const value = n ? v + (Number(n.v) - v) * p : v;
      min = Math.min(min, value);
      max = Math.max(max, value);
    }
  });
  return [min, max];
}

const CHANNELS = ['posX', 'posY', 'wiggleAmp', 'scaleX', 'scaleY'] as const;

export function maxTransformExtent(timeline: Timeline | undefined, W: number, H: number): TransformExtent | null {
  const extent = { x: 0, y: 0, sx: 1, sy: 1 };
  if (!timeline || !timeline.enabled) return extent;
  for (const clip of timeline.clips ?? []) {
    for (const name of CHANNELS) {
      const channel = clip.channels?.[name];
      if (!channel || !channel.enabled || channel.kind !== 'scalar' || !Array.isArray(channel.keys) || channel.keys.length === 0) continue;
      const [m, h] = animatedKeyRange(channel.keys);
      if (!Number.isFinite(m) || !Number.isFinite(h)) return null;
      const p = Math.max(Math.abs(m), Math.abs(h));
      if (name === 'posX') extent.x = Math.max(extent.x, p * W);
      else if (name === 'posY') extent.y = Math.max(extent.y, p * H);
      else if (name === 'wiggleAmp') {
        const g = (h * Math.min(W, H)) / 1080;
        extent.x = Math.max(extent.x, g);
        extent.y = Math.max(extent.y, g);
      } else if (name === 'scaleX') extent.sx = Math.max(extent.sx, p);
      else extent.sy = Math.max(extent.sy, p);
    }
  }
  return extent;
}

// An even span of at least 16 pixels (where the frame allows), widened around
// its middle and kept inside the frame.
function evenSpan(lo: number, hi: number, size: number): [number, number] {
  let span = Math.floor((hi - lo) / 2) * 2;
  let start = lo;
  if (span < 16) {
    span = Math.min(16, Math.floor(size / 2) * 2);
    start = Math.max(0, Math.min(size - span, lo - Math.floor((span - (hi - lo)) / 2)));
  }
  return [start, span];
}

export function layerBounds(rects: readonly Rect[], W: number, H: number, animated: boolean, extent: TransformExtent): Rect {
  const c = Math.min(...rects.map((r) => r.x * W));
  const d = Math.min(...rects.map((r) => r.y * H));
  const r = Math.max(...rects.map((q) => (q.x + q.w) * W));
  const b = Math.max(...rects.map((q) => (q.y + q.h) * H));
  const p = (r - c) * Math.max(1, extent.sx);
  const g = (b - d) * Math.max(1, extent.sy);
  const margin = animated ? Math.max(p, g) * 0.75 + 64 : 8;
  const mx = margin + (p - (r - c)) / 2 + Math.max(0, extent.x);
  const my = margin + (g - (b - d)) / 2 + Math.max(0, extent.y);
  const x0 = Math.max(0, Math.floor(c - mx));
  const y0 = Math.max(0, Math.floor(d - my));
  const x1 = Math.min(W, Math.ceil(r + mx));
  const y1 = Math.min(H, Math.ceil(b + my));
  const [x, w] = evenSpan(x0, x1, W);
  const [y, h] = evenSpan(y0, y1, H);
  return { x, y, w, h };
}
