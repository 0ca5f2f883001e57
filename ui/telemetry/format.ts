import type { UnitDef } from './units';

export const DELTA_FASTER_COLOR = '#34d399';
export const DELTA_SLOWER_COLOR = '#f87171';

const pad2 = (n: number) => String(n).padStart(2, '0');

function clampInt(d: number, hi: number): number {
  if (typeof d !== 'number' || Number.isNaN(d)) return 0;
  return Math.min(hi, Math.max(0, Math.trunc(d)));
}

export function formatValue(v: number, unit: UnitDef, decimals: number): string {
  if (unit.fmt === 'lap') return formatLapTime(v, decimals);
  if (unit.fmt === 'delta') return formatDelta(v, decimals);
  if (unit.pace) {
    if (!Number.isFinite(v) || v <= 0) return '--:--';
    const c = Math.round(v * 60);
    return `${Math.floor(c / 60)}:${pad2(c % 60)}`;
  }
  if (!Number.isFinite(v)) return '--';
  const d = clampInt(decimals, 100);
  if (v === 0 || Math.abs(v) < 0.5 * 10 ** -d) return (0).toFixed(d);
  let x = v;
  if (unit.wrap360) {
    const p = 10 ** d;
    x = Math.round(x * p) / p;
    x = ((x % 360) + 360) % 360;
    if (x === 360) x = 0;
  }
  const text = x.toFixed(d);
  // Rounding may still produce "-0.00" for values just under the threshold.
  return Number(text) === 0 ? (0).toFixed(d) : text;
}

function clockParts(date: Date, utc: boolean): [number, number, number] {
  return utc
    ? [date.getUTCHours(), date.getUTCMinutes(), date.getUTCSeconds()]
    : [date.getHours(), date.getMinutes(), date.getSeconds()];
}

export function formatClock(unixSeconds: number, utcOffsetMinutes?: number | null): string {
  if (!Number.isFinite(unixSeconds)) return '--:--:--';
  const withOffset = typeof utcOffsetMinutes === 'number' && Number.isFinite(utcOffsetMinutes);
  const instant = withOffset ? unixSeconds + utcOffsetMinutes * 60 : unixSeconds;
  const date = new Date(instant * 1000);
  if (Number.isNaN(date.getTime())) return '--:--:--';
  const [h, m, s] = clockParts(date, withOffset);
  return `${pad2(h)}:${pad2(m)}:${pad2(s)}`;
}

export function formatUtcOffset(minutes: number): string {
  const abs = Math.abs(minutes);
  const sign = minutes < 0 ? '\u2212' : '+';
  return `UTC${sign}${pad2(Math.floor(abs / 60))}:${pad2(Math.floor(abs % 60))}`;
}

export function formatDuration(seconds: number): string {
  const w = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  const h = Math.floor(w / 3600);
  const m = Math.floor((w % 3600) / 60);
  const s = w % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${m}:${pad2(s)}`;
}

const validFps = (fps: number) => (Number.isFinite(fps) && fps > 0 ? fps : 30);

export function formatTimecode(seconds: number, fps = 30): string {
  const s = Number.isFinite(seconds) && seconds >= 0 ? seconds : 0;
  const rate = validFps(fps);
  const whole = Math.floor(s + 1e-9);
  const frame = Math.min(Math.ceil(rate) - 1, Math.max(0, Math.floor((s - whole) * rate + 1e-6)));
  return `${formatDuration(whole)}:${pad2(frame)}`;
}

export function parseTimecode(text: string, fps = 30): number {
  const parts = text.trim().replace(',', '.').split(':');
  if (parts.length > 4 || parts.some((p) => p.trim() === '')) return NaN;
  const nums = parts.map((p) => Number(p));
  if (nums.some((n) => Number.isNaN(n))) return NaN;
  const rate = validFps(fps);
  if (nums.length === 1) return nums[0];
  if (nums.length === 2) return nums[0] * 60 + nums[1];
  const frames = nums[nums.length - 1];
  const whole = nums.slice(0, -1).reduce((acc, n) => acc * 60 + n, 0);
  return (Math.ceil(whole * rate - 1e-6) + frames) / rate;
}

export function formatLapTime(seconds: number, decimals = 3): string {
  const a = clampInt(decimals, 3);
  if (!Number.isFinite(seconds) || seconds < 0) return a > 0 ? `-:--.${'-'.repeat(a)}` : '-:--';
  const u = 10 ** a;
  const n = Math.round(seconds * u);
  const hours = Math.floor(n / (3600 * u));
  const minutes = Math.floor(n / (60 * u)) - hours * 60;
  const rest = n - (hours * 60 + minutes) * 60 * u;
  const head = hours ? `${hours}:${pad2(minutes)}` : `${minutes}`;
  const frac = a > 0 ? `.${String(rest % u).padStart(a, '0')}` : '';
  return `${head}:${pad2(Math.floor(rest / u))}${frac}`;
}

export function formatDelta(seconds: number, decimals = 2): string {
  if (!Number.isFinite(seconds)) return '--';
  const t = Math.abs(seconds).toFixed(clampInt(decimals, 3));
  if (Number(t) === 0) return t;
  return (seconds > 0 ? '+' : '-') + t;
}

export function deltaColor(seconds: number | null | undefined, decimals = 2): string | null {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return null;
  if (Number(Math.abs(seconds).toFixed(clampInt(decimals, 3))) === 0) return null;
  return seconds < 0 ? DELTA_FASTER_COLOR : DELTA_SLOWER_COLOR;
}
