// Numbers as the recap writes them, in the project's unit system.
import { defaultUnitToken, findUnit, toDisplayUnit } from '../../telemetry/units';

export type Formatted = [value: number, unit: string];

export function recapFormatters(unitSystem: string) {
  const convert = (field: string, value: number): Formatted => {
    const unit = findUnit(field, defaultUnitToken(field, unitSystem));
    return [toDisplayUnit(value, unit), unit.label];
  };
  return {
    distance: (metres: number) => convert('distance', metres),
    climb: (metres: number) => convert('elevGain', metres),
    speed: (metresPerSecond: number) => convert('speed', metresPerSecond),
  };
}

const fixedFormats = new Map<number, Intl.NumberFormat>();

export function formatFixed(v: number, decimals: number): string {
  let format = fixedFormats.get(decimals);
  if (!format) {
    format = new Intl.NumberFormat('en-US', { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
    fixedFormats.set(decimals, format);
  }
  return format.format(v);
}

export function formatInt(v: number): string {
  return formatFixed(Math.round(v), 0);
}

export function smallValueDecimals(v: number, limit: number): number {
  return v > 0 && v < limit ? 1 : 0;
}
