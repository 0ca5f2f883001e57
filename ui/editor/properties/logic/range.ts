// A gauge's scale shown in its display unit; pace runs opposite to speed, so
// its pair is swapped on the way in and out.
import { type UnitDef, fromDisplayUnit, toDisplayUnit } from '../../../telemetry/units';

type Bound = number | undefined;

export function rangeToDisplay(min: Bound, max: Bound, unit: UnitDef): [Bound, Bound] {
  const conv = (v: Bound) => (v === undefined ? undefined : toDisplayUnit(v, unit));
  if (!unit.pace) return [conv(min), conv(max)];
  const a = conv(max);
  const b = conv(min);
  return a !== undefined && b !== undefined && a > b ? [b, a] : [a, b];
}

export function rangeFromDisplay(lo: Bound, hi: Bound, unit: UnitDef): [Bound, Bound] {
  const conv = (v: Bound) => (v === undefined ? undefined : fromDisplayUnit(v, unit));
  if (!unit.pace) return [conv(lo), conv(hi)];
  // The faster pace (smaller number) is the higher speed.
  const a = conv(lo);
  const b = conv(hi);
  if (a !== undefined && b !== undefined) return [Math.min(a, b), Math.max(a, b)];
  return [b, a];
}

// Typed sizes and positions in frame pixels, clamped as the stage does.
export function clampSizePx(px: number, side: number): number {
  return Math.min(10 * side, Math.max(Math.ceil(0.02 * side), Math.round(px)));
}

export function clampPosition(pos: number, size: number): number {
  return Math.min(1 - size / 2, Math.max(-size / 2, pos));
}
