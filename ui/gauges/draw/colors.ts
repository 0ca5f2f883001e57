// Colour arithmetic on CSS colour strings. Hex and rgb()/rgba() are read
// here; anything else (names, hsl(), space-separated rgb) is read by asking a
// 2D context to normalise it.
import { createCanvas } from '../pixels/pixelPlatform';
import { ClearingMap } from './boundedMap';
import type { Ctx2D } from './context';

export type RGBA = readonly [number, number, number, number];

const COLOR_CACHE_LIMIT = 500;
const parsed = new ClearingMap<string, RGBA | null>(COLOR_CACHE_LIMIT);
const normalised = new ClearingMap<string, RGBA | null>(COLOR_CACHE_LIMIT);
const alphaCache = new ClearingMap<string, string>(COLOR_CACHE_LIMIT);
const shadeCache = new ClearingMap<string, string>(COLOR_CACHE_LIMIT);

const HEX = /^#?([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const RGB = /^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*(\d*\.?\d+(?:e[-+]?\d+)?)\s*)?\)$/i;

const byte = (n: number) => Math.min(255, Math.max(0, n));

function parseUncached(text: string): RGBA | null {
  const hex = HEX.exec(text);
  if (hex) {
    let digits = hex[1];
    if (digits.length <= 4) digits = [...digits].map((d) => d + d).join('');
    const n = (i: number) => parseInt(digits.slice(i, i + 2), 16);
    return [n(0), n(2), n(4), digits.length === 8 ? n(6) / 255 : 1];
  }
  const rgb = RGB.exec(text);
  if (rgb) {
    const alpha = rgb[4] === undefined ? 1 : Math.min(1, Math.max(0, Number(rgb[4])));
    return [byte(Number(rgb[1])), byte(Number(rgb[2])), byte(Number(rgb[3])), alpha];
  }
  return null;
}

export function parseColor(text: string | null | undefined): RGBA | null {
  if (typeof text !== 'string') return null;
  const known = parsed.get(text);
  if (known !== undefined) return known;
  return parsed.set(text, parseUncached(text.trim()));
}

let scratch: Ctx2D | null | undefined;

function scratchContext(): Ctx2D | null {
  if (scratch === undefined) {
    try {
      scratch = (createCanvas(1, 1).getContext('2d') as Ctx2D | null) ?? null;
    } catch {
      scratch = null;
    }
  }
  return scratch;
}

// What a canvas makes of a colour text, or null when it refuses it: the fill
// style is left unchanged by a colour it cannot read, so two different
// starting colours tell a refusal from a colour that is really one of them.
function canvasColor(text: string): RGBA | null {
  const known = normalised.get(text);
  if (known !== undefined) return known;
  const ctx = scratchContext();
  let result: RGBA | null = null;
  if (ctx) {
    ctx.fillStyle = '#000000';
    ctx.fillStyle = text;
    const first = String(ctx.fillStyle);
    ctx.fillStyle = '#ffffff';
    ctx.fillStyle = text;
    if (String(ctx.fillStyle) === first) result = parseUncached(first);
  }
  return normalised.set(text, result);
}

// Own parser first, then the canvas; null when neither reads it.
function readColor(text: string | null | undefined): RGBA | null {
  const own = parseColor(text);
  if (own || typeof text !== 'string' || text.trim() === '') return own;
  return canvasColor(text.trim());
}

const OPAQUE_BLACK: RGBA = [0, 0, 0, 1];

export function resolveColor(color: string | null | undefined): RGBA {
  return readColor(color) ?? OPAQUE_BLACK;
}

export function withAlpha(color: string, a: number): string {
  const key = `${color}\u0000${a}`;
  const known = alphaCache.get(key);
  if (known !== undefined) return known;
  const c = readColor(color);
  return alphaCache.set(key, c ? `rgba(${c[0]}, ${c[1]}, ${c[2]}, ${a * c[3]})` : color);
}

export function shade(color: string, t: number): string {
  const key = `${color}\u0000${t}`;
  const known = shadeCache.get(key);
  if (known !== undefined) return known;
  const c = readColor(color);
  if (!c) return shadeCache.set(key, color);
  const move = (v: number) => Math.round(t >= 0 ? v + (255 - v) * t : v * (1 + t));
  return shadeCache.set(key, `rgba(${move(c[0])}, ${move(c[1])}, ${move(c[2])}, ${c[3]})`);
}

export function contrastText(color: string): string {
  const c = parseColor(color);
  if (!c) return '#0b0d10';
  return (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) / 255 > 0.62 ? '#0b0d10' : '#ffffff';
}

export function colorRamp(f: number, colors: readonly string[]): string {
  if (colors.length === 0) return 'rgba(0,0,0,0)';
  if (colors.length === 1) return colors[0];
  const pos = Math.min(0.9999, Math.max(0, Number.isFinite(f) ? f : 0)) * (colors.length - 1);
  const i = Math.floor(pos);
  const k = pos - i;
  const a = resolveColor(colors[i]);
  const b = resolveColor(colors[i + 1]);
  const mix = (j: number) => a[j] + (b[j] - a[j]) * k;
  const alpha = Math.round(mix(3) * 1000) / 1000;
  return `rgba(${Math.round(mix(0))},${Math.round(mix(1))},${Math.round(mix(2))},${alpha})`;
}
