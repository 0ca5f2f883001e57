// Zones of a gauge and what the zone renderers compute from them.
import type { Gauge, Zone, ZoneStyle } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import type { FontStyle } from '../draw/fonts';
import { drawStyledText, textWidth } from '../draw/text';
import { DEFAULT_ZONE_STYLE } from '../model/variantSets';
import { defaultZones } from '../model/zonesAndDecimals';
import { formatValue } from '../../telemetry/format';
import { findUnit, toDisplayUnit } from '../../telemetry/units';
import type { RenderEnv } from '../render/renderEnv';
import { labelFont, num, titleText } from './common';

const validZone = (z: unknown): z is Zone =>
  !!z && typeof z === 'object' && Number.isFinite((z as Zone).from) && Number.isFinite((z as Zone).to);

export function zonesOf(gauge: Gauge): Zone[] {
  const own = gauge.style?.zoneColors;
  if (Array.isArray(own) && own.length > 0) {
    const usable = own.filter(validZone);
    if (usable.length > 0) return usable;
  }
  return defaultZones(gauge.value?.field ?? '');
}

export function zoneStyleOf(gauge: Gauge): ZoneStyle {
  return { ...DEFAULT_ZONE_STYLE, ...(gauge.style?.zoneStyle ?? {}) };
}

export function zoneIndex(zones: readonly Zone[], value: number | null | undefined): number {
  if (!zones.length || value === null || value === undefined || !Number.isFinite(value)) return -1;
  for (let i = 0; i < zones.length; i++) if (zones[i].from <= value && value < zones[i].to) return i;
  return value < zones[0].from ? 0 : zones.length - 1;
}

const DEFAULT_LABEL = /^\s*zone\s*\d+\s*$/i;

export function zoneLabel(zone: Zone, i: number): string {
  const label = typeof zone?.label === 'string' ? zone.label : '';
  return label === '' || DEFAULT_LABEL.test(label) ? `ZONE ${i + 1}` : label;
}

export function isDefaultLabel(zone: Zone): boolean {
  const label = typeof zone?.label === 'string' ? zone.label : '';
  return label === '' || DEFAULT_LABEL.test(label);
}

export function formatTick(value: number, gauge: Gauge): string {
  const unit = findUnit(gauge.value?.field ?? '', gauge.value?.unit);
  const text = formatValue(toDisplayUnit(value, unit), unit, num(gauge.value?.decimals, 0));
  return text.includes('.') ? text.replace(/0+$/, '').replace(/\.$/, '') : text;
}

export function zoneWidths(zones: readonly Zone[], proportional: boolean): number[] {
  const n = zones.length;
  if (n === 0) return [];
  const equal = () => zones.map(() => 1 / n);
  if (!proportional) return equal();
  const spans = zones.map((z) => Math.max(0, z.to - z.from));
  const total = spans.reduce((a, b) => a + b, 0);
  return total > 0 && Number.isFinite(total) ? spans.map((s) => s / total) : equal();
}

// Near a boundary the weight is shared with the neighbour across it, so the
// emphasis glides from one zone to the next.
export function zoneEmphasis(zones: readonly Zone[], value: number | null | undefined): number[] {
  const weights = zones.map(() => 0);
  const c = zoneIndex(zones, value);
  if (c < 0 || value === null || value === undefined) return weights;
  weights[c] = 1;
  const band = 0.02 * (zones[zones.length - 1].to - zones[0].from);
  if (!(band > 0)) return weights;
  const zone = zones[c];
  const toLower = value - zone.from;
  const toUpper = zone.to - value;
  if (c > 0 && toLower >= 0 && toLower < band && toLower <= toUpper) {
    weights[c] = 0.5 + 0.5 * (toLower / band);
    weights[c - 1] = 1 - weights[c];
  } else if (c < zones.length - 1 && toUpper > 0 && toUpper < band) {
    weights[c] = 0.5 + 0.5 * (toUpper / band);
    weights[c + 1] = 1 - weights[c];
  }
  return weights;
}

export function valueUnitText(text: string, unit: string): string {
  if (!unit) return text;
  return unit.startsWith('°') ? text + unit : `${text} ${unit}`;
}

export function limitShadow(font: FontStyle, px: number, env: RenderEnv): FontStyle {
  if (!font.shadow) return font;
  const limit = (0.05 * px) / (env.px || 1);
  const clampTo = (v: number) => Math.max(-limit, Math.min(limit, Number.isFinite(v) ? v : 0));
  return { ...font, shadow: { ...font.shadow, dx: clampTo(font.shadow.dx), dy: clampTo(font.shadow.dy) } };
}

export function drawZoneTitle(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, x: number, y: number, maxWidth: number, px: number): number {
  const title = titleText(gauge);
  if (!title || !(maxWidth > 0)) return 0;
  const font = labelFont(gauge);
  const width = textWidth(ctx, title, font, px);
  const size = width > maxWidth && width > 0 ? px * (maxWidth / width) : px;
  if (size < 9 * env.px) return 0;
  drawStyledText(ctx, title, x, y, limitShadow(font, size, env), size, { baseline: 'middle' });
  return size;
}

// Where a value lies within its zone, 0..1.
export function positionInZone(zone: Zone | undefined, value: number | null | undefined): number {
  if (!zone || value === null || value === undefined || !Number.isFinite(value) || !(zone.to > zone.from)) return 0;
  return Math.min(1, Math.max(0, (value - zone.from) / (zone.to - zone.from)));
}
