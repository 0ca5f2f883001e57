// Styled text: width, shadow and outline, fitting to a width, ellipsis.
import type { Ctx2D } from './context';
import { type FontStyle, fontString, graphemes, makeTextCache, textDirection } from './fonts';
import { pixelScale, scalePx } from './scale';

const widths = makeTextCache<number>(4000);
const fittedSizes = makeTextCache<number>(4000);
const ellipsized = makeTextCache<string>(500);

const spacingOf = (font: FontStyle) => (Number.isFinite(font.letterSpacing) ? (font.letterSpacing as number) : 0);

function codePoints(text: string): number {
  let n = 0;
  for (const _ of text) n++;
  return n;
}

// Canvas width of the text alone, in the font at that size.
export function measureRaw(ctx: Ctx2D, text: string, fontText: string): number {
  const key = `${fontText}\u0000${text}`;
  const known = widths.get(key);
  if (known !== undefined) return known;
  ctx.font = fontText;
  return widths.set(key, ctx.measureText(text).width);
}

export function textWidth(ctx: Ctx2D, text: string, font: FontStyle, px: number): number {
  const raw = measureRaw(ctx, text, fontString(font, px));
  return raw + spacingOf(font) * px * Math.max(0, codePoints(text) - 1);
}

export function clearShadow(ctx: Ctx2D): void {
  ctx.shadowBlur = 0;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = 0;
  ctx.shadowColor = 'transparent';
}

export function applyTextShadow(ctx: Ctx2D, font: FontStyle, px?: number): void {
  const shadow = font.shadow;
  if (!shadow) {
    clearShadow(ctx);
    return;
  }
  const scale = pixelScale();
  const limited = px !== undefined && Number.isFinite(px);
  const finite = (v: number) => (Number.isFinite(v) ? v : 0);
  const blur = finite(shadow.blur) * scale;
  const offset = (v: number) => {
    const o = Math.abs(finite(v)) * scale;
    return Math.sign(finite(v)) * (limited ? Math.min(o, (px as number) * 0.05) : o);
  };
  ctx.shadowBlur = Math.max(0, limited ? Math.min(blur, (px as number) * 0.12) : blur);
  ctx.shadowOffsetX = offset(shadow.dx);
  ctx.shadowOffsetY = offset(shadow.dy);
  ctx.shadowColor = shadow.color;
}

// Whole texts as the toolkit draws them, for the render tool and the tests
// (a tabular or rolling value is one text, not one per digit cell).
export interface DrawnText {
  text: string;
  x: number;
  y: number;
  size: number;
  color: string;
  alpha: number;
}

let textRecorder: ((drawn: DrawnText) => void) | null = null;

// Returns the recorder it replaces.
export function setTextRecorder(next: ((drawn: DrawnText) => void) | null): ((drawn: DrawnText) => void) | null {
  const previous = textRecorder;
  textRecorder = next;
  return previous;
}

export function recordText(ctx: Ctx2D, text: string, x: number, y: number, px: number, color: string): void {
  if (textRecorder) textRecorder({ text, x, y, size: px, color, alpha: ctx.globalAlpha });
}

export interface TextOptions {
  align?: CanvasTextAlign;
  baseline?: CanvasTextBaseline;
  maxWidth?: number;
}

const hasLetterSpacing = (ctx: Ctx2D) => 'letterSpacing' in ctx;

// Font, alignment, spacing and direction for drawing a text; the caller
// saves and restores around it.
export function setTextState(ctx: Ctx2D, text: string, font: FontStyle, px: number, opts: TextOptions = {}): void {
  ctx.font = fontString(font, px);
  ctx.textAlign = opts.align ?? 'left';
  ctx.textBaseline = opts.baseline ?? 'alphabetic';
  const spacing = spacingOf(font);
  if (spacing && hasLetterSpacing(ctx)) ctx.letterSpacing = `${spacing * px}px`;
  ctx.direction = textDirection(text);
}

export function outlineWidth(font: FontStyle, px: number): number {
  const w = font.outline?.width;
  return typeof w === 'number' && w > 0 ? (w * px) / 16 : 0;
}

// Stroke (when outlined) then fill at x, y in the current text state; the
// shadow is cast by the first pass only.
export function paintText(ctx: Ctx2D, text: string, x: number, y: number, font: FontStyle, px: number, maxWidth?: number): void {
  const outline = outlineWidth(font, px);
  const limit = maxWidth !== undefined && Number.isFinite(maxWidth) ? Math.max(0, maxWidth) : undefined;
  if (outline > 0) {
    ctx.lineWidth = outline;
    ctx.strokeStyle = font.outline!.color;
    ctx.lineJoin = 'round';
    if (limit === undefined) ctx.strokeText(text, x, y);
    else ctx.strokeText(text, x, y, limit);
    if (font.shadow) clearShadow(ctx);
  }
  ctx.fillStyle = font.color;
  if (limit === undefined) ctx.fillText(text, x, y);
  else ctx.fillText(text, x, y, limit);
}

export function drawStyledText(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  font: FontStyle,
  px: number,
  opts: TextOptions = {},
): void {
  recordText(ctx, text, x, y, px, font.color);
  ctx.save();
  setTextState(ctx, text, font, px, opts);
  if (font.shadow) applyTextShadow(ctx, font, px);
  paintText(ctx, text, x, y, font, px, opts.maxWidth);
  ctx.restore();
}

const NUMBER_LIKE = /^[-+\u2212]?[0-9.,:]+(?:\s*\S{1,6})?$/;

// Digits replaced by "0" in texts that look like numbers, so every value of
// one shape gets one size.
export function normalizeDigits(text: string): string {
  return NUMBER_LIKE.test(text) ? text.replace(/[0-9]/g, '0') : text;
}

export function fitTextSize(ctx: Ctx2D, text: string, font: FontStyle, px: number, maxWidth: number): number {
  if (!Number.isFinite(px)) return scalePx(6);
  const measured = normalizeDigits(text);
  const key = [font.family, font.weight, font.italic ? 1 : 0, spacingOf(font), px.toFixed(2), maxWidth.toFixed(1), pixelScale(), measured].join('\u0000');
  const known = fittedSizes.get(key);
  if (known !== undefined) return known;
  const floor = scalePx(6);
  let size = px;
  while (size > floor && textWidth(ctx, measured, font, size) > maxWidth) size *= 0.92;
  return fittedSizes.set(key, size);
}

export function ellipsize(ctx: Ctx2D, text: string, font: FontStyle, px: number, maxWidth: number): string {
  const key = `${fontString(font, px)}\u0000${spacingOf(font)}\u0000${Math.round(maxWidth)}\u0000${text}`;
  const known = ellipsized.get(key);
  if (known !== undefined) return known;
  if (textWidth(ctx, text, font, px) <= maxWidth) return ellipsized.set(key, text);
  const parts = graphemes(text);
  const cut = (n: number) => `${parts.slice(0, n).join('').trimEnd()}…`;
  let lo = 0;
  let hi = parts.length - 1;
  let best = '…';
  while (lo <= hi) {
    const mid = (lo + hi) >>> 1;
    const candidate = cut(mid);
    if (mid > 0 && textWidth(ctx, candidate, font, px) <= maxWidth) {
      best = candidate;
      lo = mid + 1;
    } else if (mid === 0) {
      lo = 1;
    } else {
      hi = mid - 1;
    }
  }
  return ellipsized.set(key, best);
}

export function textCacheSizes(): { widths: number; fitted: number; ellipsized: number } {
  return { widths: widths.size, fitted: fittedSizes.size, ellipsized: ellipsized.size };
}
