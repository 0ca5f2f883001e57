// Colour texts as the colour and fill editors handle them.

export interface GradientStop {
  offset: number;
  color: string;
}
export interface Gradient {
  kind: 'linear' | 'radial';
  angle?: number;
  stops: GradientStop[];
}
export type Fill = { type: 'solid'; color: string } | { type: 'gradient'; gradient: Gradient };

const hex2 = (n: number) => Math.max(0, Math.min(255, Math.round(n))).toString(16).padStart(2, '0');

export function withAlpha(hex: string, alpha: number): string {
  const base = hex6Of(hex);
  if (alpha >= 0.999) return base;
  return base + hex2(Math.max(0, alpha) * 255);
}

function rgbaParts(text: string): number[] | null {
  const m = /^rgba?\(([^)]*)\)$/i.exec(text.trim());
  if (!m) return null;
  const parts = m[1].split(',').map((p) => Number(p.trim()));
  if (parts.length < 3 || parts.some((p) => !Number.isFinite(p))) return null;
  return parts;
}

export function alphaOf(color: string): number {
  const t = color.trim();
  if (/^#[0-9a-f]{8}$/i.test(t)) return parseInt(t.slice(7, 9), 16) / 255;
  const m = /^rgba\(([^)]*)\)$/i.exec(t);
  if (m && m[1].split(',').length === 4) {
    const a = Number(m[1].split(',')[3].trim());
    if (Number.isFinite(a)) return Math.max(0, Math.min(1, a));
  }
  return 1;
}

export function hex6Of(color: string): string {
  const t = color.trim();
  if (/^#[0-9a-f]{3}$/i.test(t)) return `#${t[1]}${t[1]}${t[2]}${t[2]}${t[3]}${t[3]}`.toLowerCase();
  if (/^#[0-9a-f]{6,}$/i.test(t)) return t.slice(0, 7).toLowerCase();
  if (/^#[0-9a-f]{4}$/i.test(t)) return `#${t[1]}${t[1]}${t[2]}${t[2]}${t[3]}${t[3]}`.toLowerCase();
  const parts = rgbaParts(t);
  if (parts) return `#${hex2(parts[0])}${hex2(parts[1])}${hex2(parts[2])}`;
  return '#ffffff';
}

function channels(color: string): [number, number, number, number] {
  const h = hex6Of(color);
  return [parseInt(h.slice(1, 3), 16), parseInt(h.slice(3, 5), 16), parseInt(h.slice(5, 7), 16), alphaOf(color)];
}

export function mixColors(a: string, b: string, t: number): string {
  const ca = channels(a);
  const cb = channels(b);
  const mix = (i: number) => ca[i] + (cb[i] - ca[i]) * t;
  const rgb = `#${hex2(mix(0))}${hex2(mix(1))}${hex2(mix(2))}`;
  return withAlpha(rgb, mix(3));
}

let scratch: CanvasRenderingContext2D | null | undefined;

function scratchContext(): CanvasRenderingContext2D | null {
  if (scratch !== undefined) return scratch;
  try {
    const canvas =
      typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1) : typeof document !== 'undefined' ? document.createElement('canvas') : null;
    scratch = (canvas?.getContext('2d') as CanvasRenderingContext2D | null) ?? null;
  } catch {
    scratch = null;
  }
  return scratch;
}

// A CSS colour in hexadecimal form ("#rrggbb", or "#rrggbbaa" when
// translucent), or null when the text is not a colour.
export function normalizeColor(text: string): string | null {
  const t = text.trim();
  const ctx = scratchContext();
  if (!ctx) {
    if (/^#([0-9a-f]{3}|[0-9a-f]{4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(t)) {
      const a = t.length === 5 ? parseInt(t[4] + t[4], 16) / 255 : alphaOf(t);
      return withAlpha(hex6Of(t), a);
    }
    return rgbaParts(t) ? withAlpha(hex6Of(t), alphaOf(t)) : null;
  }
  ctx.fillStyle = '#000000';
  ctx.fillStyle = t;
  const first = String(ctx.fillStyle);
  ctx.fillStyle = '#ffffff';
  ctx.fillStyle = t;
  if (String(ctx.fillStyle) !== first) return null;
  return first.startsWith('#') ? first.toLowerCase() : withAlpha(hex6Of(first), alphaOf(first));
}

export function isCssColor(text: string): boolean {
  if (typeof CSS !== 'undefined' && typeof CSS.supports === 'function') return CSS.supports('color', text.trim());
  return normalizeColor(text) !== null;
}

const sortedStops = (g: Gradient) => [...g.stops].sort((a, b) => a.offset - b.offset);

export function gradientCss(g: Gradient): string {
  const stops = sortedStops(g).map((s) => `${s.color} ${s.offset * 100}%`).join(', ');
  return g.kind === 'radial' ? `radial-gradient(circle, ${stops})` : `linear-gradient(${(g.angle ?? 0) + 90}deg, ${stops})`;
}

export function addGradientStop(g: Gradient): Gradient {
  const stops = sortedStops(g);
  if (stops.length < 2) return { ...g, stops: [...stops, { offset: 1, color: stops[0]?.color ?? '#ffffff' }] };
  let at = 0;
  for (let i = 1; i < stops.length - 1; i++) {
    if (stops[i + 1].offset - stops[i].offset > stops[at + 1].offset - stops[at].offset) at = i;
  }
  const a = stops[at];
  const b = stops[at + 1];
  const added = { offset: (a.offset + b.offset) / 2, color: mixColors(a.color, b.color, 0.5) };
  return { ...g, stops: [...stops.slice(0, at + 1), added, ...stops.slice(at + 1)] };
}
