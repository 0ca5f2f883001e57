// Ruler label steps and tick positions, in frame pixels.
export const RULER_STEPS = [10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000] as const;
export const MIN_LABEL_SPACING = 56;
const MAX_TICKS = 4000;

export function rulerStep(scale: number): number {
  for (const step of RULER_STEPS) if (step * scale >= MIN_LABEL_SPACING) return step;
  return RULER_STEPS[RULER_STEPS.length - 1];
}

export interface Tick {
  at: number;
  major: boolean;
  label?: string;
}

// Ticks along a ruler whose screen position s maps to frame pixel (s − origin) / scale.
export function rulerTicks(length: number, origin: number, scale: number): Tick[] {
  if (!(scale > 0) || !(length > 0)) return [];
  const step = rulerStep(scale);
  const startPx = -origin / scale;
  const endPx = (length - origin) / scale + step / 2;
  const out: Tick[] = [];
  let v = Math.floor(startPx / step) * step;
  for (let i = 0; i < MAX_TICKS && v <= endPx; i++, v += step) {
    const at = origin + v * scale;
    const half = origin + (v + step / 2) * scale;
    if (at >= -1 && at <= length + 1) out.push({ at, major: true, label: String(Math.round(v)) });
    if (half >= -1 && half <= length + 1) out.push({ at: half, major: false });
  }
  return out;
}
