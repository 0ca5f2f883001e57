// Colours of colour keyframes: parsed, mixed unrounded, and written back as
// rgb()/rgba() text.

export interface AnimColor {
  r: number;
  g: number;
  b: number;
  a: number;
}

const WHITE: Readonly<AnimColor> = { r: 255, g: 255, b: 255, a: 1 };
const RGB_TEXT =
  /rgba?\(\s*([\d.]+)(?:\s*,\s*|\s+)([\d.]+)(?:\s*,\s*|\s+)([\d.]+)(?:(?:\s*[,/]\s*|\s+)([\d.]+))?/i;

// The value of one hexadecimal digit, or NaN.
function hexDigit(code: number): number {
  if (code >= 48 && code <= 57) return code - 48;
  const lower = code | 32;
  return lower >= 97 && lower <= 102 ? lower - 87 : NaN;
}

// Component i (r, g, b, a) of a "#" colour text; in the three- and four-digit
// forms each digit stands for itself doubled.
function pair(text: string, i: number, short: boolean): number {
  if (short) {
    const d = hexDigit(text.charCodeAt(1 + i));
    return d * 17;
  }
  return hexDigit(text.charCodeAt(1 + 2 * i)) * 16 + hexDigit(text.charCodeAt(2 + 2 * i));
}

function parseHex(text: string): AnimColor | null {
  const n = text.length - 1;
  const short = n === 3 || n === 4;
  if (!short && n !== 6 && n !== 8) return null;
  const r = pair(text, 0, short);
  const g = pair(text, 1, short);
  const b = pair(text, 2, short);
  if (Number.isNaN(r) || Number.isNaN(g) || Number.isNaN(b)) return null;
  // An alpha pair that is not hexadecimal reads as opaque, never as NaN.
  const alpha = n === 4 || n === 8 ? pair(text, 3, short) : NaN;
  return { r, g, b, a: Number.isNaN(alpha) ? 1 : alpha / 255 };
}

export function parseAnimColor(text: string | null | undefined): AnimColor {
  const s = typeof text === 'string' ? text.trim() : '';
  if (s.startsWith('#')) {
    const hex = parseHex(s);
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
