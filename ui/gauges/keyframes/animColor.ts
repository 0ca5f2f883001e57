// Colours of colour keyframes: parsed, mixed unrounded, and written back as
// rgb()/rgba() text.

export interface AnimColor {
  r: number;
  g: number;
  b: number;
  a: number;
}

const WHITE: Readonly<AnimColor> = { r: 255, g: 255, b: 255, a: 1 };
const HEX_PAIR = /^[0-9a-f]{2}$/i;
const RGB_TEXT =
  /rgba?\(\s*([\d.]+)(?:\s*,\s*|\s+)([\d.]+)(?:\s*,\s*|\s+)([\d.]+)(?:(?:\s*[,/]\s*|\s+)([\d.]+))?/i;

const hexPair = (digits: string, i: number) => {
  const pair = digits.slice(i, i + 2);
  return HEX_PAIR.test(pair) ? parseInt(pair, 16) : NaN;
};

function parseHex(digits: string): AnimColor | null {
  const full = digits.length === 3 || digits.length === 4 ? [...digits].map((d) => d + d).join('') : digits;
  if (full.length !== 6 && full.length !== 8) return null;
  const r = hexPair(full, 0);
  const g = hexPair(full, 2);
  const b = hexPair(full, 4);
  if (Number.isNaN(r) || Number.isNaN(g) || Number.isNaN(b)) return null;
  // An alpha pair that is not hexadecimal reads as opaque, never as NaN.
  const alpha = full.length === 8 ? hexPair(full, 6) : NaN;
  return { r, g, b, a: Number.isNaN(alpha) ? 1 : alpha / 255 };
}

export function parseAnimColor(text: string | null | undefined): AnimColor {
  const s = typeof text === 'string' ? text.trim() : '';
  if (s.startsWith('#')) {
    const hex = parseHex(s.slice(1));
    if (hex) return hex;
  }
  const m = RGB_TEXT.exec(s);
  if (m) {
    const [r, g, b] = [m[1], m[2], m[3]].map((n) => Math.round(Number(n)));
    const a = m[4] === undefined ? 1 : Number(m[4]);
    // "1.2.3" is digits and points too, but no number.
    if (Number.isFinite(r) && Number.isFinite(g) && Number.isFinite(b)) return { r, g, b, a: Number.isFinite(a) ? a : 1 };
  }
  return { ...WHITE };
}

export function mixAnimColor(c1: AnimColor, c2: AnimColor, f: number): AnimColor {
  return {
    r: c1.r + (c2.r - c1.r) * f,
    g: c1.g + (c2.g - c1.g) * f,
    b: c1.b + (c2.b - c1.b) * f,
    a: c1.a + (c2.a - c1.a) * f,
  };
}

const channel = (v: number) => Math.round(v < 0 ? 0 : v > 255 ? 255 : v);

export function formatAnimColor(c: AnimColor): string {
  const r = channel(c.r);
  const g = channel(c.g);
  const b = channel(c.b);
  const a = c.a < 0 ? 0 : c.a > 1 ? 1 : c.a;
  if (a >= 1) return `rgb(${r}, ${g}, ${b})`;
  return `rgba(${r}, ${g}, ${b}, ${Math.round(a * 1000) / 1000})`;
}
