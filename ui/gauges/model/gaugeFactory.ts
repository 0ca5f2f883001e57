// New gauges: the default style for a kind and look, and the factory.
import {
  DEFAULT_LOOK, DEFAULT_RESPONSE, type Gauge, type GaugeDefaults, type GaugeStyle, type GaugeValue, type Look,
  type TextOutline, type TextShadow,
} from '../../app/store/projectModel';
import { defaultUnitToken } from '../../telemetry/units';
import { gaugeKindDef } from '../catalogue/gaugeKinds';
import { kindIcon } from '../catalogue/icons';
import { isVariant } from '../catalogue/variants';
import { defaultGaugeSize } from './gaugeSize';
import { DEFAULT_ZONE_STYLE, NO_BACKGROUND_VARIANTS, ROUND_VARIANTS, UNTITLED_KINDS } from './variantSets';
import { defaultDecimals, defaultZones } from './zonesAndDecimals';

export const DEFAULT_VALUE_SHADOW: Readonly<TextShadow> = { blur: 0, dx: 0, dy: 2, color: 'rgba(0,0,0,0.65)' };
export const DEFAULT_VALUE_OUTLINE: Readonly<TextOutline> = { width: 2, color: 'rgba(0,0,0,0.8)' };
export const DRAWER_COLOR = 'rgba(10,12,16,0.55)';
const TRACK_COLOR = 'rgba(255,255,255,0.18)';
const ROUND_BORDER = { width: 1.5, color: 'rgba(255,255,255,0.18)' };

const SMOOTHED_FIELDS: ReadonlySet<string> = new Set([
  'speed', 'pace', 'grade', 'verticalSpeed', 'accelLateral', 'accelLongitudinal', 'gforce', 'lean',
]);
const LAP_FIELDS: ReadonlySet<string> = new Set(['lapTime', 'deltaToBest']);
const MAP_KINDS: ReadonlySet<string> = new Set(['gpsPath', 'gpsPathCompass', 'gps3d']);
const ZONE_KINDS: ReadonlySet<string> = new Set(['heartRateZones', 'powerZones']);

let idCounter = 0;

export function newGaugeId(): string {
  idCounter += 1;
  return `g_${Date.now().toString(36)}_${idCounter}`;
}

// A look read from a file may lack members; the default look fills them.
export function effectiveLook(look?: Partial<Look> | null): Look {
  return look ? { ...DEFAULT_LOOK, ...look } : DEFAULT_LOOK;
}

export function defaultGaugeStyle(kind: string, look?: Partial<Look> | null): GaugeStyle {
  const l = effectiveLook(look);
  const accent = l.accent;
  return {
    value: {
      family: l.valueFont,
      size: 0.42,
      weight: 650,
      color: '#ffffff',
      ...(l.shadows ? { shadow: { ...DEFAULT_VALUE_SHADOW } } : {}),
      ...(l.textOutline ? { outline: { ...DEFAULT_VALUE_OUTLINE } } : {}),
    },
    label: { family: l.labelFont, size: 0.16, weight: 550, color: 'rgba(255,255,255,0.72)', letterSpacing: 0.06 },
    unit: { show: true, placement: 'inline', offsetX: 0, offsetY: 0, size: 0.45 },
    icon: { source: 'builtin', id: kindIcon(kind), color: accent, size: 0.46 },
    bar: {
      fill: { type: 'solid', color: accent },
      track: { type: 'solid', color: TRACK_COLOR },
      cornerRadius: 1,
      thickness: 0.25,
      markerSize: 0.5,
    },
    path: { width: 3, fill: { type: 'solid', color: accent }, smooth: true },
    background: l.drawers ? { type: 'solid', color: DRAWER_COLOR } : null,
    opacity: 1,
    cornerRadius: 0.35,
    rotationDeg: 0,
  };
}

export interface GaugeOverrides {
  field?: string;
  variant?: string;
  title?: string;
  showTitle?: boolean;
  x?: number;
  y?: number;
  w?: number;
  h?: number;
  z?: number;
  // The frame's height ÷ width.
  aspect?: number;
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const positive = (v: unknown): v is number => finite(v) && v > 0;

export function createGauge(
  kind: string, unitSystem: string, overrides: GaugeOverrides = {}, look?: Partial<Look> | null,
  defaults?: GaugeDefaults | null,
): Gauge {
  const row = gaugeKindDef(kind);
  const field = typeof overrides.field === 'string' && overrides.field !== '' ? overrides.field : row.field;
  const variant = isVariant(overrides.variant) ? overrides.variant : row.defaultVariant;
  const style = defaultGaugeStyle(row.kind, look);

  if (NO_BACKGROUND_VARIANTS.has(variant)) style.background = null;
  if (ROUND_VARIANTS.has(variant)) {
    style.mapShape = 'circle';
    style.border = { ...ROUND_BORDER };
  }
  if (row.kind === 'gps3d') style.icon.source = 'none';

  let range: { min: number; max: number } | undefined;
  if (ZONE_KINDS.has(row.kind)) {
    const zones = defaultZones(field);
    style.zoneColors = zones;
    style.zoneStyle = { ...DEFAULT_ZONE_STYLE };
    range = { min: zones[0].from, max: zones[zones.length - 1].to };
  }

  const lap = LAP_FIELDS.has(field);
  const smoothing = lap ? 0 : defaults ? defaults.smoothing : SMOOTHED_FIELDS.has(field) ? 3 : 0;

  const s = defaultGaugeSize(row.kind, variant, overrides.aspect);
  const h = positive(overrides.h) ? overrides.h : s.h;
  const w = positive(overrides.w) ? overrides.w : (s.w * h) / s.h;

  const animation = { ...(defaults?.animation ?? DEFAULT_RESPONSE) };
  if (lap) animation.type = 'none';
  const value: GaugeValue = {
    field,
    unit: defaultUnitToken(field, unitSystem),
    decimals: defaultDecimals(field),
    ...(range ? { min: range.min, max: range.max } : {}),
    smoothing,
    ...(defaults ? { interpolate: defaults.interpolate } : {}),
    animation,
    ...(MAP_KINDS.has(row.kind) ? { gradientField: 'speed' as const, mapStyle: 'osmDark' as const } : {}),
    ...(row.kind === 'street' ? { placeEveryM: 200 } : {}),
  };

  const showTitle = UNTITLED_KINDS.has(row.kind)
    ? false
    : typeof overrides.showTitle === 'boolean' ? overrides.showTitle : defaults ? defaults.showTitle : true;

  return {
    id: newGaugeId(),
    kind: row.kind,
    title: typeof overrides.title === 'string' ? overrides.title : row.label,
    showTitle,
    visible: true,
    variant,
    layout: {
      x: finite(overrides.x) ? overrides.x : 0.4,
      y: finite(overrides.y) ? overrides.y : 0.4,
      w,
      h,
      z: finite(overrides.z) ? overrides.z : 0,
      locked: false,
    },
    style,
    value,
    ...(row.kind === 'staticTitle' ? { text: 'TITLE' } : {}),
  };
}
