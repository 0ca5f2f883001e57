// Turns a gauge object from outside (preset, pack and profile files, project
// files, the saved-gauge library) into a valid Gauge with a new identifier.
import type {
  Fill, Gauge, GaugeLayout, GaugeStyle, GaugeValue, TextStyle, Zone,
} from '../../app/store/projectModel';
import { CHANNELS } from '../catalogue/channels';
import { isVariant } from '../catalogue/variants';
import { defaultGaugeStyle, newGaugeId } from '../model/gaugeFactory';
import { DEFAULT_ZONE_STYLE } from '../model/variantSets';
import { validateCustomGauge } from './customGauge';
import { isCssColor, normalizeFill } from './fills';
import { type JsonRecord, cleanJson, isFiniteNumber, isRecord, mergeOwn, own } from './jsonSafety';
import { GRADIENT_FIELDS, MAP_STYLES, MAX_IMAGE_CHARS, MAX_NESTING, type Read, readError, readOk } from './presetLimits';
import { normalizeResponse, parseTimeline } from './timelineFrame';

// Strict: gauges from preset, pack and profile files (bindings checked,
// images capped, gauges pulled into the frame). Lenient: project files and
// the saved-gauge library, kept as their owner left them.
export type ImportMode = 'strict' | 'lenient';
export interface ImportStats {
  droppedImages: number;
}
export interface ImportOptions {
  mode: ImportMode;
  stats?: ImportStats;
}

const CHANNEL_IDS: ReadonlySet<string> = new Set(CHANNELS.map((c) => c.id));
const SOLID_BLACK: Fill = { type: 'solid', color: '#000000' };

function clamp(x: unknown, d: number, lo: number, hi: number): number {
  if (!isFiniteNumber(x)) return d;
  return x < lo ? lo : x > hi ? hi : x;
}

// Integers written as numbers or as numeric text ("3").
function wholeNumber(x: unknown, lo: number, hi: number): number {
  const n = typeof x === 'number' ? x : typeof x === 'string' && x.trim() !== '' ? Number(x) : NaN;
  if (!Number.isFinite(n)) return 0;
  return clamp(Math.trunc(n), 0, lo, hi);
}

function font(raw: JsonRecord, d: TextStyle): TextStyle {
  const out = raw as unknown as TextStyle & JsonRecord;
  out.size = clamp(own(raw, 'size'), d.size, 0, 8);
  out.weight = clamp(own(raw, 'weight'), d.weight, 1, 1000);
  if (own(raw, 'letterSpacing') === undefined) delete out.letterSpacing;
  else out.letterSpacing = clamp(own(raw, 'letterSpacing'), 0, -1, 4);
  const outline = own(raw, 'outline');
  if (isRecord(outline)) out.outline = { ...(outline as object), width: clamp(own(outline, 'width'), 0, 0, 64) } as TextStyle['outline'];
  else delete out.outline;
  const shadow = own(raw, 'shadow');
  if (isRecord(shadow)) {
    out.shadow = {
      ...(shadow as object),
      blur: clamp(own(shadow, 'blur'), 0, 0, 256),
      dx: clamp(own(shadow, 'dx'), 0, -256, 256),
      dy: clamp(own(shadow, 'dy'), 0, -256, 256),
    } as TextStyle['shadow'];
  } else {
    delete out.shadow;
  }
  return out;
}

function border(raw: unknown, width: number): { width: number; color: string } | undefined {
  return isRecord(raw) ? ({ ...raw, width: clamp(own(raw, 'width'), width, 0, 256) } as { width: number; color: string }) : undefined;
}

function setOrDelete<T extends object, K extends keyof T>(target: T, key: K, value: T[K] | undefined): void {
  if (value === undefined) delete target[key];
  else target[key] = value;
}

function normalizeStyle(kind: string, raw: unknown): GaugeStyle {
  const d = defaultGaugeStyle(kind);
  const file = isRecord(raw) ? raw : {};
  const style = mergeOwn(d, file) as GaugeStyle & JsonRecord;
  for (const part of ['value', 'label', 'unit', 'icon', 'bar', 'path'] as const) {
    const given = own(file, part);
    (style as JsonRecord)[part] = mergeOwn(d[part], isRecord(given) ? given : undefined);
  }

  style.bar.fill = normalizeFill(own(style.bar, 'fill'), d.bar.fill);
  style.bar.track = normalizeFill(own(style.bar, 'track'), d.bar.track);
  style.path.fill = normalizeFill(own(style.path, 'fill'), d.path.fill);
  const background = own(file, 'background');
  style.background = background === undefined || background === null ? null : normalizeFill(background, d.background ?? SOLID_BLACK);
  style.opacity = clamp(own(file, 'opacity'), d.opacity, 0, 1);
  style.cornerRadius = clamp(own(file, 'cornerRadius'), d.cornerRadius, 0, 1);
  style.rotationDeg = isFiniteNumber(own(file, 'rotationDeg')) ? (own(file, 'rotationDeg') as number) : 0;

  const zones = own(file, 'zoneColors');
  setOrDelete(style, 'zoneColors', Array.isArray(zones)
    ? (zones.filter((z) => isRecord(z) && isFiniteNumber(own(z, 'from')) && isFiniteNumber(own(z, 'to'))
      && typeof own(z, 'color') === 'string') as Zone[])
    : undefined);
  const zoneStyle = own(file, 'zoneStyle');
  setOrDelete(style, 'zoneStyle', isRecord(zoneStyle) ? mergeOwn({ ...DEFAULT_ZONE_STYLE }, zoneStyle) : undefined);
  if (own(file, 'ticks') !== undefined) {
    const ticks = own(file, 'ticks');
    const t = isRecord(ticks) ? ticks : {};
    const color = own(t, 'color');
    const count = own(t, 'count');
    style.ticks = {
      ...t,
      length: clamp(own(t, 'length'), 0.5, 0, 1),
      thickness: clamp(own(t, 'thickness'), 0.5, 0, 1),
      color: typeof color === 'string' ? color : '#ffffff',
    };
    if (isFiniteNumber(count)) style.ticks.count = clamp(Math.trunc(count), 2, 2, 360);
    else delete style.ticks.count;
  }

  style.value = font(style.value as unknown as JsonRecord, d.value);
  style.label = font(style.label as unknown as JsonRecord, d.label);
  style.unit.size = clamp(own(style.unit, 'size'), d.unit.size, 0, 8);
  style.unit.offsetX = clamp(own(style.unit, 'offsetX'), 0, -4, 4);
  style.unit.offsetY = clamp(own(style.unit, 'offsetY'), 0, -4, 4);
  style.icon.size = clamp(own(style.icon, 'size'), d.icon.size, 0, 8);
  style.bar.thickness = clamp(own(style.bar, 'thickness'), d.bar.thickness, 0, 1);
  style.bar.cornerRadius = clamp(own(style.bar, 'cornerRadius'), d.bar.cornerRadius, 0, 1);
  if (own(style.bar, 'markerSize') === undefined) delete (style.bar as Partial<GaugeStyle['bar']>).markerSize;
  else style.bar.markerSize = clamp(own(style.bar, 'markerSize'), 0.5, 0, 4);
  setOrDelete(style.bar, 'border', border(own(style.bar, 'border'), 0));
  style.path.width = clamp(own(style.path, 'width'), d.path.width, 0, 256);
  setOrDelete(style.path, 'markerColor', isCssColor(own(style.path, 'markerColor')) ? (own(style.path, 'markerColor') as string) : undefined);
  setOrDelete(style, 'border', border(own(file, 'border'), 1));
  return style;
}

// Only embedded images stay; in strict mode no larger than the cap.
function keptImage(ref: unknown, options: ImportOptions): string | undefined {
  if (typeof ref !== 'string' || !ref.startsWith('data:image/')) return undefined;
  if (options.mode === 'strict' && ref.length > MAX_IMAGE_CHARS) {
    if (options.stats) options.stats.droppedImages += 1;
    return undefined;
  }
  return ref;
}

function normalizeLayout(raw: unknown, mode: ImportMode): GaugeLayout {
  const l = isRecord(raw) ? raw : {};
  const w = clamp(own(l, 'w'), 0.16, 0.02, Infinity);
  const h = clamp(own(l, 'h'), 0.12, 0.02, Infinity);
  const x = own(l, 'x');
  const y = own(l, 'y');
  const z = own(l, 'z');
  return {
    x: mode === 'strict' ? clamp(x, 0.4, -w / 2, 1 - w / 2) : isFiniteNumber(x) ? x : 0.4,
    y: mode === 'strict' ? clamp(y, 0.4, -h / 2, 1 - h / 2) : isFiniteNumber(y) ? y : 0.4,
    w,
    h,
    z: isFiniteNumber(z) ? z : 0,
    locked: own(l, 'locked') === true,
  };
}

function normalizeValue(raw: JsonRecord, field: string): GaugeValue {
  const value = { ...raw, field } as GaugeValue & JsonRecord;
  value.decimals = wholeNumber(own(raw, 'decimals'), 0, 8);
  value.summaryMode = own(raw, 'summaryMode') === 'linear' ? 'linear' : 'static';
  value.smoothing = wholeNumber(own(raw, 'smoothing'), 0, 200);
  for (const bound of ['min', 'max'] as const) setOrDelete(value, bound, isFiniteNumber(own(raw, bound)) ? (own(raw, bound) as number) : undefined);
  const animation = own(raw, 'animation');
  if (isRecord(animation)) value.animation = normalizeResponse(animation);
  else delete (value as Partial<GaugeValue>).animation;
  const mapStyle = own(raw, 'mapStyle');
  setOrDelete(value, 'mapStyle', typeof mapStyle === 'string' && MAP_STYLES.has(mapStyle) ? (mapStyle as GaugeValue['mapStyle']) : undefined);
  const gradient = own(raw, 'gradientField');
  setOrDelete(value, 'gradientField', typeof gradient === 'string' && GRADIENT_FIELDS.has(gradient) ? (gradient as GaugeValue['gradientField']) : undefined);
  return value;
}

export function importGauge(raw: unknown, options: ImportOptions): Read<Gauge> {
  if (!isRecord(raw)) return readError('gauge is not an object');
  const g = cleanJson(raw, MAX_NESTING) as JsonRecord | undefined;
  if (!g) return readError('gauge is nested too deeply');

  const kind = typeof own(g, 'kind') === 'string' ? (own(g, 'kind') as string) : 'custom';
  const variant = own(g, 'variant');
  if (variant !== 'custom' && !isVariant(variant)) return readError(`unknown gauge variant "${String(variant)}"`);
  let custom: unknown;
  if (variant === 'custom') {
    const definition = validateCustomGauge(own(g, 'custom'), options.mode === 'strict');
    if (!definition.ok) return definition;
    custom = definition.value;
  }
  const rawValue = isRecord(own(g, 'value')) ? (own(g, 'value') as JsonRecord) : {};
  const field = own(rawValue, 'field');
  if (typeof field !== 'string' || !CHANNEL_IDS.has(field)) return readError(`unknown data field "${String(field)}"`);

  const style = normalizeStyle(kind, own(g, 'style'));
  const iconRef = own(style.icon, 'imageRef');
  if (iconRef !== undefined) {
    const kept = keptImage(iconRef, options);
    if (kept === undefined) {
      delete style.icon.imageRef;
      style.icon.source = 'builtin';
    }
  }

  const title = own(g, 'title');
  const showTitle = own(g, 'showTitle');
  const visible = own(g, 'visible');
  const gauge: Gauge = {
    ...(g as object),
    id: newGaugeId(),
    kind,
    title: typeof title === 'string' ? title : kind,
    showTitle: typeof showTitle === 'boolean' ? showTitle : true,
    visible: typeof visible === 'boolean' ? visible : true,
    variant,
    layout: normalizeLayout(own(g, 'layout'), options.mode),
    style,
    value: normalizeValue(rawValue, field),
  } as Gauge;
  setOrDelete(gauge, 'custom', custom as Gauge['custom']);
  setOrDelete(gauge, 'imageRef', keptImage(own(g, 'imageRef'), options));
  setOrDelete(gauge, 'timeline', parseTimeline(own(g, 'timeline')));
  return readOk(gauge);
}

// The store's importer: lenient, a failure is nothing.
export function importGaugeLeniently(raw: unknown): Gauge | null {
  const read = importGauge(raw, { mode: 'lenient' });
  return read.ok ? read.value : null;
}
