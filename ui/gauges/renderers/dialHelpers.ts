// Geometry, colours, readouts and arcs shared by the round renderers and
// by the heading and motion renderers.
import type { Gauge, Zone } from '../../app/store/projectModel';
import { ClearingMap } from '../draw/boundedMap';
import type { Ctx2D } from '../draw/context';
import { normalize } from '../draw/layout';
import { zoneAt } from '../draw/shapes';
import { drawStyledText, ellipsize, fitTextSize, textWidth } from '../draw/text';
import { type Motion, drawValueText, measureValueText, unitOffsets } from '../draw/valueText';
import { PACE_STOP_MAX } from '../../telemetry/stats';
import { findUnit, toDisplayUnit } from '../../telemetry/units';
import type { GaugeReading } from '../render/gaugeValue';
import { gaugeRect } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { DEG, labelColor, labelFont, labelSize, num, titleText, unitShown, valueFont, valueSize } from './common';

export const TICK_WHITE = 'rgba(255,255,255,0.55)';
export const FAINT_WHITE = 'rgba(255,255,255,0.18)';
export const HUB_FILL = '#14171e';
export const HUB_RING = 'rgba(255,255,255,0.4)';
const FALLBACK_ACCENT = '#ff7e33';

export interface DialGeometry {
  cx: number;
  cy: number;
  r: number;
}

export function dialGeometry(gauge: Gauge, env: RenderEnv): DialGeometry {
  const rect = gaugeRect(gauge, env);
  return { cx: rect.x + rect.w / 2, cy: rect.y + rect.h / 2, r: Math.max(0, Math.min(rect.w, rect.h) / 2) };
}

// Canvas radians: the 240° sweep starts at the lower left and passes over the top.
export function dialAngle(f: number): number {
  return (150 + f * 240) * DEG;
}

function firstStopColor(gauge: Gauge): string | null {
  const fill = gauge.style?.bar?.fill;
  if (fill?.type === 'solid' && typeof fill.color === 'string') return fill.color;
  if (fill?.type === 'gradient') {
    const stop = fill.gradient?.stops?.[0];
    if (stop && typeof stop.color === 'string') return stop.color;
  }
  return null;
}

export function accentOf(gauge: Gauge): string {
  return firstStopColor(gauge) ?? gauge.style?.icon?.color ?? FALLBACK_ACCENT;
}

export function accentColor(gauge: Gauge): string {
  return firstStopColor(gauge) ?? FALLBACK_ACCENT;
}

// Zones with gaps or out of order are read the same way as everywhere else.
export function dialZone(zones: readonly Zone[] | null | undefined, value: number | null | undefined): Zone | null {
  return zoneAt(zones, value);
}

export function isPaceGauge(gauge: Gauge): boolean {
  return findUnit(gauge.value?.field ?? '', gauge.value?.unit).pace;
}

// Pace dials run from slow to fast; a speed at or below the stop speed reads
// as that speed, so a range starting at 0 still has a finite slow end.
export function dialFraction(gauge: Gauge, value: number, min: number, max: number, stop = PACE_STOP_MAX): number {
  const unit = findUnit(gauge.value?.field ?? '', gauge.value?.unit);
  if (!unit.pace) return normalize(value, min, max);
  const pace = (v: number) => toDisplayUnit(Math.max(v, stop), unit);
  const a = pace(min);
  const b = pace(max);
  return 1 - normalize(pace(value), Math.min(a, b), Math.max(a, b));
}

export function zeroFraction(min: number, max: number): number {
  return min < 0 && 0 < max ? normalize(0, min, max) : 0;
}

export function polarPoint(cx: number, cy: number, r: number, deg: number): [number, number] {
  return [cx + r * Math.sin(deg * DEG), cy - r * Math.cos(deg * DEG)];
}

export function compassArc(ctx: Ctx2D, cx: number, cy: number, r: number, from: number, to: number): void {
  ctx.arc(cx, cy, Math.max(0, r), (from - 90) * DEG, (to - 90) * DEG);
}

type Paint = string | CanvasGradient;
const PAINT_CACHE_LIMIT = 200;
const paints = new WeakMap<object, ClearingMap<string, Paint>>();

export function paintCache(ctx: Ctx2D, key: string, make: () => Paint): Paint {
  let cache = paints.get(ctx);
  if (!cache) paints.set(ctx, (cache = new ClearingMap<string, Paint>(PAINT_CACHE_LIMIT)));
  const known = cache.get(key);
  if (known !== undefined) return known;
  return cache.set(key, make());
}

export function splitDegreeUnit(gauge: Gauge, text: string, unit: string): { text: string; unit: string } {
  if (!unit || !unitShown(gauge)) return { text, unit: '' };
  if (unit.startsWith('°')) return { text: text === '--' ? text : text + unit, unit: '' };
  return { text, unit };
}

export function fitValueWidth(ctx: Ctx2D, gauge: Gauge, text: string, px: number, maxWidth: number, motion?: Motion | null): number {
  const w = measureValueText(ctx, text, valueFont(gauge), px, motion);
  return w > maxWidth && w > 0 ? px * (maxWidth / w) : px;
}

export function drawCenteredTitle(
  ctx: Ctx2D, gauge: Gauge, env: RenderEnv, px: number, x: number, y: number, maxWidth: number,
  align: CanvasTextAlign = 'center',
): void {
  const title = titleText(gauge);
  if (!title || !(maxWidth > 0)) return;
  const font = labelFont(gauge);
  const size = fitTextSize(ctx, title, font, Math.max(9 * env.px, px), maxWidth);
  drawStyledText(ctx, ellipsize(ctx, title, font, size, maxWidth), x, y, font, size, { align, baseline: 'middle', maxWidth });
}

const unitFontOf = (gauge: Gauge) => ({ ...labelFont(gauge), color: labelColor(gauge) });

export function drawCompactReadout(
  ctx: Ctx2D, gauge: Gauge, text: string, unit: string, x: number, y: number, px: number, maxWidth: number,
  align: 'left' | 'center', motion?: Motion | null, unitScale = num(gauge.style?.unit?.size, 0.45),
): void {
  const font = valueFont(gauge);
  const wv = measureValueText(ctx, text, font, px, motion);
  const upx = px * unitScale;
  const gap = unit ? 0.25 * px : 0;
  const wu = unit ? textWidth(ctx, unit, unitFontOf(gauge), upx) : 0;
  const total = wv + gap + wu;
  const s = total > 0 ? Math.min(1, maxWidth / total) : 1;
  const start = align === 'left' ? x : x - (total * s) / 2;
  const base = y + 0.36 * px * s;
  drawValueText(ctx, text, start, base, font, px * s, { align: 'left', baseline: 'alphabetic' }, motion);
  if (unit) drawStyledText(ctx, unit, start + (wv + gap) * s, base, unitFontOf(gauge), upx * s, { baseline: 'alphabetic' });
}

export interface Readout {
  value: string;
  unit: string;
  unitPx: number;
  valueWidth: number;
  spaceWidth: number;
  unitWidth: number;
  total: number;
}

export function measureReadout(ctx: Ctx2D, gauge: Gauge, text: string, unit: string, px: number, motion?: Motion | null): Readout {
  const split = splitDegreeUnit(gauge, text, unit);
  const unitPx = px * num(gauge.style?.unit?.size, 0.45);
  const valueWidth = measureValueText(ctx, split.text, valueFont(gauge), px, motion);
  const spaceWidth = split.unit ? textWidth(ctx, ' ', labelFont(gauge), unitPx) : 0;
  const unitWidth = split.unit ? textWidth(ctx, split.unit, unitFontOf(gauge), unitPx) : 0;
  return { value: split.text, unit: split.unit, unitPx, valueWidth, spaceWidth, unitWidth, total: valueWidth + spaceWidth + unitWidth };
}

export function drawReadout(
  ctx: Ctx2D, gauge: Gauge, readout: Readout, x: number, y: number, px: number, scale: number,
  align: 'right' | 'center', motion?: Motion | null,
): void {
  const total = readout.total * scale;
  const start = align === 'right' ? x - total : x - total / 2;
  const base = y + 0.36 * px * scale;
  drawValueText(ctx, readout.value, start, base, valueFont(gauge), px * scale, { align: 'left', baseline: 'alphabetic' }, motion);
  if (readout.unit) {
    const ux = start + (readout.valueWidth + readout.spaceWidth) * scale;
    drawStyledText(ctx, readout.unit, ux, base, unitFontOf(gauge), readout.unitPx * scale, { baseline: 'alphabetic' });
  }
}

export function drawDialCenter(
  ctx: Ctx2D, gauge: Gauge, env: RenderEnv, geo: DialGeometry, reading: GaugeReading, needle?: (() => void) | null,
): void {
  const q = env.px;
  const { cx, cy, r } = geo;
  const split = splitDegreeUnit(gauge, reading.text, reading.unitLabel);
  const font = valueFont(gauge);
  const shown = font.show !== false;
  const vy = cy + 0.28 * r;
  const vpx = fitTextSize(ctx, split.text, font, (r * 0.42 * valueSize(gauge)) / 0.42, Math.max(1, 0.9 * r));
  const offsets = unitOffsets(gauge, { x: 0, y: 0, w: 2 * r, h: 2 * r });
  const upx = Math.min(0.5 * vpx, Math.max(9 * q, 0.32 * vpx)) * offsets.scale;
  const uy = vy + 0.4 * vpx + 0.55 * upx + offsets.dy;
  const unitFont = unitFontOf(gauge);
  if (needle) {
    const vw = shown ? measureValueText(ctx, split.text, font, vpx, reading.motion) : 0;
    const uw = split.unit ? textWidth(ctx, split.unit, unitFont, upx) : 0;
    const half = Math.max(vw, uw) / 2 + 0.12 * vpx;
    const top = shown ? vy - 0.45 * vpx : uy - 0.6 * upx;
    const bottom = split.unit ? uy + 0.6 * upx : vy + 0.45 * vpx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(cx - 2 * r - 1, cy - 2 * r - 1, 4 * r + 2, 4 * r + 2);
    ctx.rect(cx - half, top, 2 * half, Math.max(0, bottom - top));
    ctx.clip('evenodd');
    needle();
    ctx.restore();
  }
  if (shown) drawValueText(ctx, split.text, cx, vy, font, vpx, { align: 'center', baseline: 'middle' }, reading.motion);
  if (split.unit) drawStyledText(ctx, split.unit, cx + offsets.dx, uy, unitFont, upx, { align: 'center', baseline: 'middle' });
  const tpx = Math.min(vpx / 1.6, Math.max(10 * q, r * labelSize(gauge)));
  if (needle) drawCenteredTitle(ctx, gauge, env, tpx, cx, cy + 0.74 * r, 0.9 * 2 * r * Math.sin(60 * DEG));
  else drawCenteredTitle(ctx, gauge, env, tpx, cx, cy - 0.35 * r, 1.1 * r);
}

export function drawZeroTick(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, geo: DialGeometry, angle: number, radius: number): void {
  ctx.save();
  ctx.strokeStyle = labelColor(gauge);
  ctx.lineWidth = 2 * env.px;
  ctx.beginPath();
  const a = Math.max(0, radius - 0.02 * geo.r);
  const b = Math.max(0, radius - 0.1 * geo.r);
  ctx.moveTo(geo.cx + a * Math.cos(angle), geo.cy + a * Math.sin(angle));
  ctx.lineTo(geo.cx + b * Math.cos(angle), geo.cy + b * Math.sin(angle));
  ctx.stroke();
  ctx.restore();
}

export function drawZeroMark(ctx: Ctx2D, cx: number, cy: number, r: number, halfLength: number, deg: number, px: number): void {
  const [x0, y0] = polarPoint(cx, cy, Math.max(0, r - halfLength), deg);
  const [x1, y1] = polarPoint(cx, cy, r + halfLength, deg);
  ctx.save();
  ctx.strokeStyle = TICK_WHITE;
  ctx.lineWidth = 1.5 * px;
  ctx.beginPath();
  ctx.moveTo(x0, y0);
  ctx.lineTo(x1, y1);
  ctx.stroke();
  ctx.restore();
}

// Compass angles; a range across zero is drawn from the zero point with
// square ends and a dot at the value end.
export function strokeValueArc(ctx: Ctx2D, cx: number, cy: number, r: number, start: number, sweep: number, f0: number, f1: number): void {
  const a = start + sweep * Math.min(f0, f1);
  const b = start + sweep * Math.max(f0, f1);
  ctx.lineCap = f0 > 0 ? 'butt' : 'round';
  ctx.beginPath();
  compassArc(ctx, cx, cy, r, a, b);
  ctx.stroke();
  if (f0 > 0) {
    const [x, y] = polarPoint(cx, cy, r, start + sweep * f1);
    const paint = ctx.strokeStyle;
    ctx.beginPath();
    ctx.arc(x, y, ctx.lineWidth / 2, 0, Math.PI * 2);
    ctx.fillStyle = paint;
    ctx.fill();
  }
}
