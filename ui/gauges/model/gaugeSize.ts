import { gaugeKindDef } from '../catalogue/gaugeKinds';
import { ROUND_VARIANTS } from './variantSets';

// Height as a fraction of the frame height, and width ÷ height in pixels.
const VARIANT_SIZES: Readonly<Record<string, readonly [number, number]>> = {
  activityTrail: [0.16, 2.7],
  vario: [0.285, 0.5],
  incline: [0.14, 1],
  zoneReadout: [0.12, 3],
  zoneArc: [0.22, 1],
  climbProfile: [0.18, 2.5],
  horizon: [0.24, 4 / 3],
};

const MAX_WIDTH = 0.95;

// `aspect` is the frame's height ÷ width.
export function defaultGaugeSize(kind: string, variant: string, aspect?: number): { w: number; h: number } {
  const row = gaugeKindDef(kind);
  const round = ROUND_VARIANTS.has(variant);
  const base = !round && ROUND_VARIANTS.has(row.defaultVariant) ? { w: 0.16, h: 0.12 } : row.defaultSize;
  const fixed = Object.prototype.hasOwnProperty.call(VARIANT_SIZES, variant) ? VARIANT_SIZES[variant] : undefined;
  let h = fixed ? fixed[0] : round ? Math.max(0.2, base.h) : base.h;
  const ratio = fixed ? fixed[1] : round ? 1 : (base.w / base.h) * (16 / 9);
  const p = typeof aspect === 'number' && aspect > 0 && Number.isFinite(aspect) ? aspect : 9 / 16;
  h *= Math.min(1, 1 / p);
  let w = h * ratio * p;
  if (w > MAX_WIDTH) {
    h = (h * MAX_WIDTH) / w;
    w = MAX_WIDTH;
  }
  return { w, h };
}
