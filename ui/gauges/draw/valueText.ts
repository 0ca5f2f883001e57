// Numbers that change every frame: fixed-width digits, rolling digits, and a
// value followed by its unit.
import type { Gauge, TextStyle } from '../../app/store/projectModel';
import { findUnit } from '../../telemetry/units';
import type { Ctx2D, Rect } from './context';
import { type FontStyle, fontString, makeTextCache } from './fonts';
import { clampDecimals, rollingDigits } from './rollingDigits';
import {
  type TextOptions,
  applyTextShadow,
  clearShadow,
  drawStyledText,
  fitTextSize,
  measureRaw,
  outlineWidth,
  paintText,
  recordText,
  setTextState,
  textWidth,
} from './text';

export interface Motion {
  value: number;
  decimals: number;
  intensity: number;
  blur: number;
}

interface DigitMetrics {
  zero: number;
  dot: number;
}

const digitMetrics = makeTextCache<DigitMetrics>(2000);

const spacingOf = (font: FontStyle) => (Number.isFinite(font.letterSpacing) ? (font.letterSpacing as number) : 0);

export function digitMetricsFor(ctx: Ctx2D, font: FontStyle, px: number): DigitMetrics {
  const fontText = fontString(font, px);
  const key = `${fontText}\u0000${spacingOf(font)}`;
  const known = digitMetrics.get(key);
  if (known) return known;
  return digitMetrics.set(key, { zero: measureRaw(ctx, '0', fontText), dot: measureRaw(ctx, '.', fontText) });
}

export function digitMetricsCacheSize(): number {
  return digitMetrics.size;
}

const isDigit = (ch: string) => ch >= '0' && ch <= '9';

// Single digits and runs of other characters.
function tabularPieces(text: string): string[] {
  const pieces: string[] = [];
  let run = '';
  for (const ch of text) {
    if (isDigit(ch)) {
      if (run) pieces.push(run), (run = '');
      pieces.push(ch);
    } else run += ch;
  }
  if (run) pieces.push(run);
  return pieces;
}

function pieceWidth(ctx: Ctx2D, piece: string, font: FontStyle, px: number, metrics: DigitMetrics): number {
  const spacing = spacingOf(font) * px;
  return (piece.length === 1 && isDigit(piece) ? metrics.zero : textWidth(ctx, piece, font, px)) + spacing;
}

function tabularWidth(ctx: Ctx2D, text: string, font: FontStyle, px: number): number {
  const metrics = digitMetricsFor(ctx, font, px);
  let w = 0;
  for (const piece of tabularPieces(text)) w += pieceWidth(ctx, piece, font, px, metrics);
  return w;
}

function alignedStart(x: number, width: number, align: CanvasTextAlign | undefined): number {
  if (align === 'center') return x - width / 2;
  if (align === 'right' || align === 'end') return x - width;
  return x;
}

export function drawTabularText(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  font: FontStyle,
  px: number,
  opts: TextOptions = {},
): void {
  const metrics = digitMetricsFor(ctx, font, px);
  const pieces = tabularPieces(text);
  const placed: Array<[string, number, boolean]> = [];
  let cursor = 0;
  for (const piece of pieces) {
    const digit = piece.length === 1 && isDigit(piece);
    placed.push([piece, digit ? cursor + metrics.zero / 2 : cursor, digit]);
    cursor += pieceWidth(ctx, piece, font, px, metrics);
  }
  const start = alignedStart(x, cursor, opts.align);
  recordText(ctx, text, x, y, px, font.color);
  ctx.save();
  setTextState(ctx, text, font, px, { baseline: opts.baseline });
  ctx.direction = 'ltr';
  if (font.shadow) applyTextShadow(ctx, font, px);
  const outline = outlineWidth(font, px);
  if (outline > 0) {
    ctx.lineWidth = outline;
    ctx.strokeStyle = font.outline!.color;
    ctx.lineJoin = 'round';
    for (const [piece, at, digit] of placed) {
      ctx.textAlign = digit ? 'center' : 'left';
      ctx.strokeText(piece, start + at, y);
    }
    if (font.shadow) clearShadow(ctx);
  }
  ctx.fillStyle = font.color;
  for (const [piece, at, digit] of placed) {
    ctx.textAlign = digit ? 'center' : 'left';
    ctx.fillText(piece, start + at, y);
  }
  ctx.restore();
}

const hasDigit = (text: string) => /[0-9]/.test(text);

interface RollingParts {
  prefix: string;
  number: string;
  suffix: string;
}

function rollingParts(text: string, motion: Motion | null | undefined): RollingParts | null {
  if (!motion || !Number.isFinite(motion.value) || text.includes(':')) return null;
  const number = Math.abs(motion.value).toFixed(clampDecimals(motion.decimals));
  const at = text.indexOf(number);
  if (at < 0) return null;
  return { prefix: text.slice(0, at), number, suffix: text.slice(at + number.length) };
}

interface RollingLayout {
  prefixW: number;
  numberW: number;
  suffixW: number;
  cell: number;
  dotCell: number;
}

function rollingLayout(ctx: Ctx2D, parts: RollingParts, font: FontStyle, px: number): RollingLayout {
  const metrics = digitMetricsFor(ctx, font, px);
  const spacing = spacingOf(font) * px;
  const cell = metrics.zero + spacing;
  const dotCell = metrics.dot + spacing;
  let numberW = 0;
  for (const ch of parts.number) numberW += ch === '.' ? dotCell : cell;
  const side = (t: string) => (t ? textWidth(ctx, t, font, px) + spacing : 0);
  return { prefixW: side(parts.prefix), numberW, suffixW: side(parts.suffix), cell, dotCell };
}

export function measureValueText(ctx: Ctx2D, text: string, font: FontStyle, px: number, motion?: Motion | null): number {
  const parts = rollingParts(text, motion);
  if (parts) {
    const l = rollingLayout(ctx, parts, font, px);
    return l.prefixW + l.numberW + l.suffixW;
  }
  if (hasDigit(text)) return tabularWidth(ctx, text, font, px);
  return textWidth(ctx, text, font, px) + spacingOf(font) * px;
}

function centreLine(y: number, px: number, baseline: CanvasTextBaseline | undefined): number {
  if (baseline === 'middle') return y;
  if (baseline === 'bottom') return y - 0.36 * px;
  if (baseline === 'top') return y + 0.36 * px;
  return y - 0.32 * px;
}

function drawRollingDigits(
  ctx: Ctx2D,
  parts: RollingParts,
  x: number,
  y: number,
  font: FontStyle,
  px: number,
  opts: TextOptions,
  motion: Motion,
): void {
  const l = rollingLayout(ctx, parts, font, px);
  const start = alignedStart(x, l.prefixW + l.numberW + l.suffixW, opts.align);
  const numberX = start + l.prefixW;
  recordText(ctx, parts.prefix + parts.number + parts.suffix, x, y, px, font.color);
  const cy = centreLine(y, px, opts.baseline);
  const o = ((font.outline?.width ?? 0) > 0 ? font.outline!.width : 0) * (px / 32);
  const step = 0.95 * px + 2 * o;
  const digits = rollingDigits(motion.value, motion.decimals, motion.intensity);
  const intensity = Number.isFinite(motion.intensity) ? Math.max(0, motion.intensity) : 0;
  const blur = Number.isFinite(motion.blur) ? Math.max(0, motion.blur) : 0.5;
  const baseAlpha = ctx.globalAlpha;

  // Cell centres of the digits and the dot's place.
  const cells: number[] = [];
  let dotX = -1;
  let cursor = numberX;
  for (const ch of parts.number) {
    if (ch === '.') {
      dotX = cursor;
      cursor += l.dotCell;
    } else {
      cells.push(cursor + (l.cell - (spacingOf(font) * px)) / 2);
      cursor += l.cell;
    }
  }

  ctx.save();
  setTextState(ctx, parts.number, font, px, { baseline: opts.baseline });
  ctx.direction = 'ltr';
  if (font.shadow) applyTextShadow(ctx, font, px);
  const fixed: Array<[string, number]> = [];
  if (parts.prefix) fixed.push([parts.prefix, start]);
  if (dotX >= 0) fixed.push(['.', dotX]);
  if (parts.suffix) fixed.push([parts.suffix, numberX + l.numberW]);
  for (const [text, at] of fixed) paintText(ctx, text, at, y, font, px);
  if (font.shadow) applyTextShadow(ctx, font, px);

  ctx.beginPath();
  ctx.rect(numberX - 0.1 * l.cell - o, cy - (0.55 * px + o), l.numberW + 0.2 * l.cell + 2 * o, 0.97 * px + 2 * o);
  ctx.clip();
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'center';
  const ghosts: Array<[string, number, number, number]> = [];
  for (let i = 0; i < digits.length; i++) {
    const d = digits[i];
    const k = Math.min(1, d.rate * intensity) * blur;
    ctx.globalAlpha = baseAlpha * (1 - 0.4 * k);
    const current = cy - d.ss * step;
    const next = cy + (1 - d.ss) * step;
    // A glyph a whole step away lies outside the window.
    if (d.ss < 0.9999) paintText(ctx, String(d.digit), cells[i], current, font, px);
    if (d.ss > 0.0001) paintText(ctx, String(d.next), cells[i], next, font, px);
    if (k > 0.03) {
      for (let g = 1; g <= 3; g++) {
        const off = (g / 3) * 0.9 * k * step;
        const alpha = baseAlpha * 0.24 * (1 - g / 4);
        for (const [digit, at] of [[d.digit, current], [d.next, next]] as const) {
          ghosts.push([String(digit), cells[i], at - off, alpha], [String(digit), cells[i], at + off, alpha]);
        }
      }
    }
  }
  if (ghosts.length) {
    clearShadow(ctx);
    ctx.fillStyle = font.color;
    for (const [digit, gx, gy, alpha] of ghosts) {
      ctx.globalAlpha = alpha;
      ctx.fillText(digit, gx, gy);
    }
  }
  ctx.restore();
}

export interface ValueTextOptions extends TextOptions {}

export function drawValueText(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  font: FontStyle,
  px: number,
  opts: ValueTextOptions = {},
  motion?: Motion | null,
): void {
  if (font.show === false) return;
  const parts = rollingParts(text, motion);
  if (parts && motion) drawRollingDigits(ctx, parts, x, y, font, px, opts, motion);
  else if (opts.maxWidth === undefined && hasDigit(text)) drawTabularText(ctx, text, x, y, font, px, opts);
  else drawStyledText(ctx, text, x, y, font, px, opts);
}

export function fitValueSize(ctx: Ctx2D, text: string, font: FontStyle, px: number, maxWidth: number): number {
  const size = fitTextSize(ctx, text, font, px, maxWidth);
  const width = measureValueText(ctx, text, font, size);
  return width > maxWidth && width > 0 ? size * (maxWidth / width) : size;
}

export interface UnitLayout {
  px: number;
  gap: number;
  degree: boolean;
  glued: boolean;
  font: FontStyle;
}

export interface UnitOptions {
  scale?: number;
  glue?: boolean;
}

const FALLBACK_FONT: TextStyle = { family: 'Inter Variable', weight: 650, color: '#ffffff', size: 0.42 };

export function valueFont(gauge: Gauge): TextStyle {
  return gauge.style?.value ?? FALLBACK_FONT;
}

export function labelColor(gauge: Gauge): string {
  return gauge.style?.label?.color ?? 'rgba(255,255,255,0.72)';
}

export function unitLayout(gauge: Gauge, unitText: string, valuePx: number, opts: UnitOptions = {}): UnitLayout {
  const size = gauge.style?.unit?.size;
  const factor = opts.scale ?? Math.min(0.5, typeof size === 'number' && Number.isFinite(size) ? size : 0.45);
  const degree = unitText.startsWith('°');
  const glued = degree || !!opts.glue;
  return {
    px: valuePx * factor,
    gap: valuePx * (glued ? 0.03 : 0.2),
    degree,
    glued,
    font: { ...valueFont(gauge), color: labelColor(gauge) },
  };
}

export function measureValueWithUnit(
  ctx: Ctx2D,
  gauge: Gauge,
  text: string,
  unitText: string,
  valuePx: number,
  motion?: Motion | null,
  opts: UnitOptions = {},
): number {
  const value = measureValueText(ctx, text, valueFont(gauge), valuePx, motion);
  if (!unitText) return value;
  const unit = unitLayout(gauge, unitText, valuePx, opts);
  return value + unit.gap + textWidth(ctx, unitText, unit.font, unit.px);
}

export interface UnitPlacement extends UnitOptions {
  dx?: number;
  dy?: number;
}

export function drawValueWithUnit(
  ctx: Ctx2D,
  gauge: Gauge,
  text: string,
  unitText: string,
  x: number,
  y: number,
  valuePx: number,
  align: 'left' | 'center' | 'right',
  motion?: Motion | null,
  placement: UnitPlacement = {},
): void {
  const font = valueFont(gauge);
  const valueW = measureValueText(ctx, text, font, valuePx, motion);
  const unit = unitText ? unitLayout(gauge, unitText, valuePx, placement) : null;
  const unitW = unit ? unit.gap + textWidth(ctx, unitText, unit.font, unit.px) : 0;
  const start = alignedStart(x, valueW + unitW, align);
  drawValueText(ctx, text, start, y, font, valuePx, { align: 'left', baseline: 'middle' }, motion);
  if (!unit) return;
  let uy = y;
  if (unit.degree) uy = y - valuePx * 0.36 + unit.px * 0.36;
  else if (unit.glued) uy = y + valuePx * 0.36 - unit.px * 0.36;
  const dx = Number.isFinite(placement.dx) ? (placement.dx as number) : 0;
  const dy = Number.isFinite(placement.dy) ? (placement.dy as number) : 0;
  drawStyledText(ctx, unitText, start + valueW + unit.gap + dx, uy + dy, unit.font, unit.px, { align: 'left', baseline: 'middle' });
}

export function unitOffsets(gauge: Gauge, rect: Rect): { dx: number; dy: number; scale: number } {
  const unit = gauge.style?.unit;
  const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
  return { dx: num(unit?.offsetX, 0) * rect.w, dy: num(unit?.offsetY, 0) * rect.h, scale: num(unit?.size, 0.45) / 0.45 };
}

const NON_ZERO_NUMBER = /^(?:[1-9]|0*[.,]0*[1-9])/;

export function signPrefix(gauge: Gauge, text: string, base: number | null | undefined): string {
  if (base === null || base === undefined || Number.isNaN(base)) return '';
  if (/^[-+\u2212]/.test(text)) return '';
  const unit = findUnit(gauge.value?.field ?? '', gauge.value?.unit);
  if (unit.offset !== 0) return base > 0 ? '+' : '';
  return NON_ZERO_NUMBER.test(text) ? '+' : '';
}
