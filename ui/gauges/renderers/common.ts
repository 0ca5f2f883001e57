// Small pieces every renderer shares: readings of style members with their
// defaults, titles, unit texts and a gauge whose value text takes a colour.
import type { Gauge } from '../../app/store/projectModel';
import type { FontStyle } from '../draw/fonts';
import { labelColor, valueFont } from '../draw/valueText';
import type { GaugeReading } from '../render/gaugeValue';

export const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
export const clamp = (v: number, lo: number, hi: number): number => (v < lo ? lo : v > hi ? hi : v);
export const DEG = Math.PI / 180;

const FALLBACK_LABEL: FontStyle = { family: 'Inter Variable', weight: 550, color: 'rgba(255,255,255,0.72)', size: 0.16, letterSpacing: 0.06 };

export function labelFont(gauge: Gauge): FontStyle {
  return gauge.style?.label ?? FALLBACK_LABEL;
}

export function labelSize(gauge: Gauge): number {
  return num(gauge.style?.label?.size, 0.16);
}

export function valueSize(gauge: Gauge): number {
  return num(gauge.style?.value?.size, 0.42);
}

// The upper-cased title, or nothing when it is hidden or empty.
export function titleText(gauge: Gauge, upper = true): string {
  if (!gauge.showTitle || typeof gauge.title !== 'string' || gauge.title === '') return '';
  return upper ? gauge.title.toUpperCase() : gauge.title;
}

export function unitShown(gauge: Gauge): boolean {
  return gauge.style?.unit?.show !== false;
}

export function unitText(gauge: Gauge, reading: GaugeReading): string {
  return unitShown(gauge) ? reading.unitLabel : '';
}

export function valueShown(gauge: Gauge): boolean {
  return gauge.style?.value?.show !== false;
}

// The base value the printed number stands for.
export function shownValue(reading: GaugeReading): number | null {
  return reading.shown ?? reading.base;
}

// The same gauge with its value text in another colour.
export function withValueColor(gauge: Gauge, color: string | null | undefined): Gauge {
  if (!color) return gauge;
  return { ...gauge, style: { ...gauge.style, value: { ...valueFont(gauge), color } } };
}

export function labelFontIn(gauge: Gauge, color: string): FontStyle {
  return { ...labelFont(gauge), color };
}

export { labelColor, valueFont };

export function solidColor(fill: { type?: string; color?: string } | null | undefined): string | null {
  return fill && fill.type === 'solid' && typeof fill.color === 'string' ? fill.color : null;
}
