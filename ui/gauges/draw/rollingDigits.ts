// The odometer look: each digit of a moving value rolls towards the next,
// higher places turning only during the last tenth of their own cycle.

export interface RollingDigit {
  place: number;
  digit: number;
  next: number;
  // Roll parameter 0..1 of this place, its eased offset and rate (1 at mid-roll).
  c: number;
  ss: number;
  rate: number;
}

export const smootherstep = (x: number) => x * x * x * (x * (x * 6 - 15) + 10);
const clamp01 = (x: number) => (x < 0 ? 0 : x > 1 ? 1 : x);

export function clampDecimals(decimals: number): number {
  return Number.isFinite(decimals) ? Math.min(20, Math.max(0, Math.trunc(decimals))) : 0;
}

// The value the digits show: the rounded value when steady, the true value
// while it moves.
export function rolledValue(value: number, decimals: number, intensity: number): number {
  const abs = Math.abs(value);
  const rounded = Number(abs.toFixed(clampDecimals(decimals)));
  const i = Number.isFinite(intensity) ? intensity : 0;
  const settle = 1 - smootherstep(Math.min(1, Math.max(0, i / 0.05)));
  return abs + (rounded - abs) * settle;
}

// Digits of |value| written with the decimals, from the highest place down.
export function rollingDigits(value: number, decimals: number, intensity: number): RollingDigit[] {
  const d = clampDecimals(decimals);
  const text = Math.abs(value).toFixed(d);
  const dot = text.indexOf('.');
  const integerDigits = dot < 0 ? text.length : dot;
  const y = rolledValue(value, d, intensity);
  const q = -d;
  const out: RollingDigit[] = [];
  let place = integerDigits - 1;
  for (const ch of text) {
    if (ch === '.') continue;
    const l = place >= 0 ? y / 10 ** place : y * 10 ** -place;
    const whole = Math.floor(l + 1e-6);
    const digit = ((whole % 10) + 10) % 10;
    let c = clamp01(l - whole);
    if (place > q) c = clamp01((c - 0.9) / 0.1);
    const ss = smootherstep(c);
    const rate = (30 * c * c * (1 - c) * (1 - c)) / 1.875;
    out.push({ place, digit, next: (digit + 1) % 10, c, ss, rate });
    place--;
  }
  return out;
}
