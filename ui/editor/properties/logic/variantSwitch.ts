// What changes with a gauge's style variant: its box keeps its centre and its
// scale relative to the defaults but takes the new variant's proportions.
import type { Gauge, GaugeLayout } from '../../../app/store';
import { NO_BACKGROUND_VARIANTS, ROUND_VARIANTS, defaultGaugeSize } from '../../../gauges';

export function variantSwitchLayout(g: Gauge, variant: string, frameAspect: number): GaugeLayout {
  const l = g.layout;
  if (l.locked) return l;
  const a = defaultGaugeSize(g.kind, g.variant, frameAspect);
  const b = defaultGaugeSize(g.kind, variant, frameAspect);
  if (Math.abs(a.w / a.h - b.w / b.h) <= 0.01) return l;
  const scale = Math.sqrt((l.w * l.h) / (a.w * a.h));
  const w = Math.min(1, b.w * scale);
  const h = Math.min(1, b.h * scale);
  const cx = l.x + l.w / 2;
  const cy = l.y + l.h / 2;
  const x = Math.min(1 - w, Math.max(0, cx - w / 2));
  const y = Math.min(1 - h, Math.max(0, cy - h / 2));
  return { ...l, x, y, w, h };
}

export function applyVariant(copy: Gauge, variant: string, frameAspect: number): void {
  const wasRound = ROUND_VARIANTS.has(copy.variant);
  copy.layout = variantSwitchLayout(copy, variant, frameAspect);
  copy.variant = variant;
  if (NO_BACKGROUND_VARIANTS.has(variant)) copy.style.background = null;
  if (ROUND_VARIANTS.has(variant)) copy.style.mapShape = 'circle';
  else if (wasRound && copy.style.mapShape === 'circle') copy.style.mapShape = 'rounded';
}
