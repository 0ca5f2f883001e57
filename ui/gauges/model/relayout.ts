// Re-fitting gauge layouts to a new frame size. A re-fitted layout object
// remembers the layout and frame it came from, so switching to another frame
// and back restores the original layouts exactly. The memory is keyed by the
// layout object itself: any edit makes a new layout object and forgets it,
// and nothing of it reaches a file.
import type { Gauge, GaugeLayout, Resolution } from '../../app/store/projectModel';

interface Origin {
  layout: GaugeLayout;
  frame: Resolution;
}

const origins = new WeakMap<GaugeLayout, Origin>();

const RATIO_TOLERANCE = 0.01;

const validFrame = (f: Resolution | null | undefined): f is Resolution =>
  !!f && f.width > 0 && f.height > 0 && Number.isFinite(f.width) && Number.isFinite(f.height);

function fitLayout(origin: Origin, frame: Resolution): GaugeLayout {
  const { layout: l, frame: of } = origin;
  const newRatio = frame.width / frame.height;
  if (Math.abs(of.width / of.height - newRatio) < RATIO_TOLERANCE * newRatio) return l;
  const k = Math.min(frame.width, frame.height) / Math.min(of.width, of.height);
  const sx = (of.width / frame.width) * k;
  const sy = (of.height / frame.height) * k;
  const g = Math.min(1, 1 / (l.w * sx), 1 / (l.h * sy));
  const w = l.w * sx * g;
  const h = l.h * sy * g;
  const x = clampRange(l.x + l.w / 2 - w / 2, 0, 1 - w);
  const y = clampRange(l.y + l.h / 2 - h / 2, 0, 1 - h);
  return { ...l, x, y, w, h };
}

function clampRange(v: number, lo: number, hi: number): number {
  return v < lo ? lo : v > hi ? hi : v;
}

// Gauges snapped edge to edge touch; rounding must not make them overlap.
const TOUCH_TOLERANCE = 1e-9;

const overlaps = (a: GaugeLayout, b: GaugeLayout) =>
  Math.abs(a.x + a.w / 2 - (b.x + b.w / 2)) < (a.w + b.w) / 2 - TOUCH_TOLERANCE &&
  Math.abs(a.y + a.h / 2 - (b.y + b.h / 2)) < (a.h + b.h) / 2 - TOUCH_TOLERANCE;

// How far a pair must shrink to keep the separation it had before fitting.
function axisFactor(c0a: number, s0a: number, c0b: number, s0b: number, c1a: number, s1a: number, c1b: number, s1b: number): number {
  const d0 = Math.abs(c0a - c0b);
  const s0 = (s0a + s0b) / 2;
  const d1 = Math.abs(c1a - c1b);
  const s1 = (s1a + s1b) / 2;
  if (s1 === 0) return 1;
  return (d0 > s0 ? s0 / d0 : 1) * (d1 / s1);
}

function pairFactor(a0: GaugeLayout, b0: GaugeLayout, a1: GaugeLayout, b1: GaugeLayout): number {
  const fx = axisFactor(a0.x + a0.w / 2, a0.w, b0.x + b0.w / 2, b0.w, a1.x + a1.w / 2, a1.w, b1.x + b1.w / 2, b1.w);
  const fy = axisFactor(a0.y + a0.h / 2, a0.h, b0.y + b0.h / 2, b0.h, a1.y + a1.h / 2, a1.h, b1.y + b1.h / 2, b1.h);
  return Math.min(1, Math.max(fx, fy));
}

const sameLayout = (a: GaugeLayout, b: GaugeLayout) =>
  a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && a.z === b.z && a.locked === b.locked;

export function relayoutGauges(gauges: Gauge[], oldFrame: Resolution, newFrame: Resolution): Gauge[] {
  if (!validFrame(oldFrame) || !validFrame(newFrame) || !Array.isArray(gauges)) return gauges;
  // A gauge without a layout object is left as it is.
  const placed = gauges.filter((g) => !!g && !!g.layout && typeof g.layout === 'object');
  if (placed.length !== gauges.length) {
    const refitted = relayoutGauges(placed, oldFrame, newFrame);
    if (refitted === placed) return gauges;
    let k = 0;
    return gauges.map((g) => (placed[k] === g ? refitted[k++] : g));
  }
  const from = gauges.map((g) => origins.get(g.layout) ?? { layout: g.layout, frame: oldFrame });
  const fitted = from.map((o) => fitLayout(o, newFrame));

  const shrink = fitted.map(() => 1);
  for (let i = 0; i < fitted.length; i++) {
    for (let j = i + 1; j < fitted.length; j++) {
      if (overlaps(from[i].layout, from[j].layout) || !overlaps(fitted[i], fitted[j])) continue;
      const f = pairFactor(from[i].layout, from[j].layout, fitted[i], fitted[j]);
      if (f < shrink[i]) shrink[i] = f;
      if (f < shrink[j]) shrink[j] = f;
    }
  }

  let changed = false;
  const out = gauges.map((g, i) => {
    let layout = fitted[i];
    const f = shrink[i];
    if (f < 1) {
      const w = layout.w * f;
      const h = layout.h * f;
      layout = { ...layout, x: layout.x + (layout.w - w) / 2, y: layout.y + (layout.h - h) / 2, w, h };
    }
    if (layout === g.layout || sameLayout(layout, g.layout)) return g;
    if (layout !== from[i].layout) origins.set(layout, from[i]);
    changed = true;
    return { ...g, layout };
  });
  return changed ? out : gauges;
}
