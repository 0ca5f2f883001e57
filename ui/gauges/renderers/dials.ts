// Round gauges: rings, segment dials, needle dials and the lean arc.
import type { Gauge } from '../../app/store/projectModel';
import { ClearingMap } from '../draw/boundedMap';
import { shade } from '../draw/colors';
import type { Ctx2D } from '../draw/context';
import { fontString } from '../draw/fonts';
import { niceStep, normalize } from '../draw/layout';
import { scalePx } from '../draw/scale';
import { drawBackground, fillPaint, zoneAt } from '../draw/shapes';
import { drawStyledText, fitTextSize, textWidth } from '../draw/text';
import { drawValueText, measureValueText, unitOffsets } from '../draw/valueText';
import { paceStopSpeedAt } from '../../telemetry/stats';
import { findUnit, toDisplayUnit } from '../../telemetry/units';
import { type GaugeReading, gaugeRange, gaugeRect, gaugeValue, paceDisplayValue } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { DEG, clamp, labelColor, labelFont, labelSize, num, shownValue, unitShown, valueFont, valueSize } from './common';
import {
  type DialGeometry, FAINT_WHITE, HUB_FILL, HUB_RING, TICK_WHITE, accentColor, accentOf, compassArc, dialAngle, dialFraction,
  dialGeometry, drawCenteredTitle, drawDialCenter, drawReadout, drawZeroMark, drawZeroTick, measureReadout,
  paintCache, polarPoint, splitDegreeUnit, strokeValueArc, zeroFraction,
} from './dialHelpers';

function stopSpeed(gauge: Gauge, env: RenderEnv): number | undefined {
  const view = env.viewFor(gauge);
  return view ? paceStopSpeedAt(view.track, view.toTrackTime(env.t)) : undefined;
}

function prepared(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): DialGeometry | null {
  const rect = gaugeRect(gauge, env);
  if (!(rect.w > 0 && rect.h > 0)) return null;
  drawBackground(ctx, gauge, rect);
  return dialGeometry(gauge, env);
}

interface Fractions {
  reading: GaugeReading;
  p: number;
  g: number;
  spans: boolean;
}

function fractions(gauge: Gauge, env: RenderEnv): Fractions {
  const reading = paceDisplayValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const spans = range.min < 0 && 0 < range.max;
  const p = spans ? zeroFraction(range.min, range.max) : 0;
  const g = reading.base === null ? p : dialFraction(gauge, reading.base, range.min, range.max, stopSpeed(gauge, env));
  return { reading, p, g, spans };
}

function ringPaint(ctx: Ctx2D, fill: Gauge['style']['bar']['fill'] | undefined, cx: number, cy: number, v: number) {
  return fillPaint(ctx, fill, cx - v, cy - v, 2 * v, 2 * v);
}

export function drawCircular(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const geo = prepared(ctx, gauge, env);
  if (!geo) return;
  const q = env.px;
  const { cx, cy, r } = geo;
  const { reading, p, g, spans } = fractions(gauge, env);
  const bar = gauge.style?.bar;
  const x = Math.max(3 * q, (r * 0.16 * num(bar?.thickness, 0.25)) / 0.25);
  const v = Math.max(0, r - x / 2 - q);
  const round = num(bar?.cornerRadius, 1) > 0.2;
  ctx.save();
  ctx.lineWidth = x;
  ctx.lineCap = round ? 'round' : 'butt';
  ctx.strokeStyle = ringPaint(ctx, bar?.track, cx, cy, v);
  ctx.beginPath();
  ctx.arc(cx, cy, v, dialAngle(0), dialAngle(1));
  ctx.stroke();
  if (Math.abs(g - p) > 0.004) {
    const zones = gauge.style?.zoneColors;
    const zone = zones?.length ? zoneAt(zones, shownValue(reading)) : null;
    const paint = zone ? zone.color : ringPaint(ctx, bar?.fill, cx, cy, v);
    ctx.strokeStyle = paint;
    if (spans) ctx.lineCap = 'butt';
    ctx.beginPath();
    ctx.arc(cx, cy, v, dialAngle(Math.min(p, g)), dialAngle(Math.max(p, g)));
    ctx.stroke();
    if (spans && round) {
      ctx.beginPath();
      ctx.arc(cx + v * Math.cos(dialAngle(g)), cy + v * Math.sin(dialAngle(g)), x / 2, 0, Math.PI * 2);
      ctx.fillStyle = paint;
      ctx.fill();
    }
  }
  ctx.restore();
  if (spans) drawZeroTick(ctx, gauge, env, geo, dialAngle(p), v - x / 2);
  drawDialCenter(ctx, gauge, env, geo, reading, null);
}

export const DEFAULT_GLOW_SEGMENTS = 36;
const MAX_GLOW_SEGMENTS = 360;

export function glowSegments(gauge: Gauge): number {
  const n = Math.round(num(gauge.style?.ticks?.count, DEFAULT_GLOW_SEGMENTS));
  return clamp(n, 1, MAX_GLOW_SEGMENTS);
}

export function drawGlowingDial(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const geo = prepared(ctx, gauge, env);
  if (!geo) return;
  const q = env.px;
  const { cx, cy, r } = geo;
  const { reading, p, g, spans } = fractions(gauge, env);
  const bar = gauge.style?.bar;
  const n = glowSegments(gauge);
  const M = Math.max(3 * q, (r * 0.14 * num(bar?.thickness, 0.25)) / 0.25);
  const radius = Math.max(0, r - M / 2 - 0.06 * r);
  const seg = 240 / n;
  const from = Math.round(Math.min(p, g) * n);
  const to = Math.round(Math.max(p, g) * n);
  const track = ringPaint(ctx, bar?.track, cx, cy, radius);
  const lit = ringPaint(ctx, bar?.fill, cx, cy, radius);
  ctx.save();
  ctx.lineWidth = M;
  ctx.lineCap = 'butt';
  // One path per paint: the glow is blurred once, not once per segment.
  const segment = (i: number) => {
    const a = (150 + i * seg + 0.15 * seg) * DEG;
    ctx.moveTo(cx + radius * Math.cos(a), cy + radius * Math.sin(a));
    ctx.arc(cx, cy, radius, a, a + 0.7 * seg * DEG);
  };
  ctx.strokeStyle = track;
  ctx.beginPath();
  for (let i = 0; i < n; i++) if (i < from || i >= to) segment(i);
  ctx.stroke();
  ctx.strokeStyle = lit;
  ctx.shadowBlur = 0.9 * M;
  ctx.shadowColor = accentOf(gauge);
  ctx.beginPath();
  for (let i = from; i < to; i++) segment(i);
  if (to > from) ctx.stroke();
  ctx.restore();
  if (spans) drawZeroTick(ctx, gauge, env, geo, (150 + Math.round(p * n) * seg) * DEG, radius - M / 2);
  drawDialCenter(ctx, gauge, env, geo, reading, null);
}

export interface NeedleScale {
  lo: number;
  hi: number;
  step: number;
  pace: boolean;
}

const MAX_MAJORS = 200;

// The dial's scale in display units, widened to whole steps unless the
// user fixed both ends.
export function needleScale(gauge: Gauge, env: RenderEnv): NeedleScale {
  const range = gaugeRange(gauge, env);
  const unit = findUnit(gauge.value?.field ?? '', gauge.value?.unit);
  const stop = stopSpeed(gauge, env) ?? 0.8;
  const display = (v: number) => (unit.pace ? toDisplayUnit(Math.max(v, stop), unit) : toDisplayUnit(v, unit));
  let lo = Math.min(display(range.min), display(range.max));
  let hi = Math.max(display(range.min), display(range.max));
  if (!(hi > lo)) hi = lo + 1;
  let step = niceStep(hi - lo, 8);
  const fixed = Number.isFinite(gauge.value?.min) && Number.isFinite(gauge.value?.max);
  if (!fixed) {
    for (let i = 0; i < 2; i++) {
      lo = Math.floor(lo / step) * step;
      hi = Math.ceil(hi / step) * step;
      if (!(hi > lo)) hi = lo + step;
      step = niceStep(hi - lo, 8);
    }
  }
  return { lo, hi, step, pace: unit.pace };
}

// Multiples of the step inside lo..hi, by integer index so that a step lost
// in a huge value's rounding still ends the loop.
export function stepValues(lo: number, hi: number, step: number, limit = MAX_MAJORS): number[] {
  if (!(step > 0) || !(hi >= lo)) return [];
  const first = Math.ceil(lo / step - 1e-9);
  const last = Math.floor(hi / step + 1e-9);
  const out: number[] = [];
  for (let k = first; k <= last && out.length < limit; k++) out.push(k * step);
  return out;
}

const labelWidths = new ClearingMap<string, number>(500);

function labelText(v: number, decimals: number, pace: boolean): string {
  if (pace) {
    const c = Math.round(v * 60);
    return `${Math.floor(c / 60)}:${String(c % 60).padStart(2, '0')}`;
  }
  const t = (Math.abs(v) < 1e-9 ? 0 : v).toFixed(decimals);
  return Number(t) === 0 ? (0).toFixed(decimals) : t;
}

export function drawNeedleDial(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const geo = prepared(ctx, gauge, env);
  if (!geo) return;
  const q = env.px;
  const { cx, cy, r } = geo;
  const reading = paceDisplayValue(gauge, env);
  const scale = needleScale(gauge, env);
  const { lo, hi, step, pace } = scale;
  const pos = (v: number) => {
    const f = normalize(v, lo, hi);
    return pace ? 1 - f : f;
  };
  const ticks = gauge.style?.ticks;
  const tickColor = ticks?.color ?? labelColor(gauge);
  const k = (0.12 * r * num(ticks?.length, 0.5)) / 0.5;
  const w = Math.max(q, (0.02 * r * num(ticks?.thickness, 0.5)) / 0.5);
  const R0 = Math.max(0, r - 2 * q);
  const tick = (f: number, inner: number) => {
    const a = dialAngle(f);
    ctx.moveTo(cx + Math.max(0, inner) * Math.cos(a), cy + Math.max(0, inner) * Math.sin(a));
    ctx.lineTo(cx + R0 * Math.cos(a), cy + R0 * Math.sin(a));
  };
  const majors = stepValues(lo, hi, step);
  ctx.save();
  ctx.strokeStyle = tickColor;
  ctx.lineWidth = w;
  ctx.beginPath();
  for (const v of majors) tick(pos(v), R0 - k);
  ctx.stroke();
  ctx.globalAlpha *= 0.45;
  ctx.lineWidth = Math.max(0.75 * q, 0.6 * w);
  ctx.beginPath();
  for (const v of stepValues(lo, hi, step / 5, MAX_MAJORS * 5)) tick(pos(v), R0 - 0.45 * k);
  ctx.stroke();
  ctx.restore();

  const decimals = clamp(-Math.floor(Math.log10(step)), 0, 2);
  const z = Math.max(8 * q, 0.13 * r);
  const font = { ...labelFont(gauge), color: tickColor };
  const key = `${fontString(font, z)}|${lo}|${hi}|${step}|${decimals}|${pace}`;
  let widest = labelWidths.get(key);
  if (widest === undefined) {
    widest = 0;
    for (const v of majors) widest = Math.max(widest, textWidth(ctx, labelText(v, decimals, pace), font, z));
    labelWidths.set(key, widest);
  }
  const A = (step / (hi - lo)) * 240;
  const V = Math.max(1e-6, r - 2 * q - k - 0.06 * r - z / 2);
  const m = Math.max(1, Math.ceil((1.15 * widest) / (2 * V * Math.sin(Math.min(90, A / 2) * DEG))));
  const index0 = lo < 0 && 0 < hi ? 0 : Math.ceil(lo / step - 1e-9);
  for (const v of majors) {
    const index = Math.round(v / step);
    if ((((index - index0) % m) + m) % m !== 0) continue;
    if (pace && v <= 0) continue;
    const text = labelText(v, decimals, pace);
    const width = textWidth(ctx, text, font, z);
    const theta = dialAngle(pos(v));
    const c = Math.cos(theta);
    const s = Math.sin(theta);
    let rho = R0 - k - 0.06 * r - (Math.abs(c) * width) / 2 - (Math.abs(s) * z) / 2;
    if (rho * s + z / 2 > 0.09 * r && Math.abs(c) > 1e-6) rho = Math.max(rho, (0.47 * r + width / 2) / Math.abs(c));
    drawStyledText(ctx, text, cx + rho * c, cy + rho * s, font, z, { align: 'center', baseline: 'middle' });
  }

  const base = reading.base;
  const needle = base === null || reading.converted === null ? null : () => {
    const f = pos(reading.converted!);
    const a = dialAngle(f);
    const color = accentOf(gauge);
    ctx.strokeStyle = color;
    ctx.lineWidth = Math.max(2 * q, 0.035 * r);
    ctx.lineCap = 'round';
    ctx.beginPath();
    ctx.moveTo(cx - 0.1 * r * Math.cos(a), cy - 0.1 * r * Math.sin(a));
    const tip = Math.max(0, R0 - k - 2 * q);
    ctx.lineTo(cx + tip * Math.cos(a), cy + tip * Math.sin(a));
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(cx, cy, Math.max(2.5 * q, 0.05 * r), 0, Math.PI * 2);
    ctx.fillStyle = color;
    ctx.fill();
  };
  drawDialCenter(ctx, gauge, env, geo, reading, needle);
}

function sweepPaint(ctx: Ctx2D, gauge: Gauge, cx: number, cy: number, o: number) {
  const fill = gauge.style?.bar?.fill;
  if (fill?.type === 'gradient') return fillPaint(ctx, fill, cx - o, cy - o, 2 * o, 2 * o);
  const c = fill?.type === 'solid' && typeof fill.color === 'string' ? fill.color : accentColor(gauge);
  return paintCache(ctx, `sweep|${c}|${cx}|${cy}|${o}`, () => {
    const gradient = ctx.createLinearGradient(cx - o, cy - o, cx + o, cy + o);
    try {
      gradient.addColorStop(0, shade(c, 0.4));
      gradient.addColorStop(0.55, c);
      gradient.addColorStop(1, shade(c, -0.2));
    } catch {
      return c;
    }
    return gradient;
  });
}


export function drawSportDial(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const geo = prepared(ctx, gauge, env);
  if (!geo) return;
  const { cx, cy } = geo;
  const o = geo.r;
  const m = 0.8 * o;
  const START = -125;
  const SWEEP = 250;
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const f = reading.base === null ? 0 : normalize(reading.base, range.min, range.max);
  const z0 = zeroFraction(range.min, range.max);
  ctx.save();
  ctx.lineCap = 'round';
  for (let i = 0; i <= 24; i++) {
    const deg = START + i * 10;
    const major = i % 3 === 0;
    const [x0, y0] = polarPoint(cx, cy, major ? m : 1.05 * m, deg);
    const [x1, y1] = polarPoint(cx, cy, 1.1125 * m, deg);
    ctx.strokeStyle = major ? TICK_WHITE : FAINT_WHITE;
    ctx.lineWidth = major ? Math.max(scalePx(1.5), 0.02 * m) : Math.max(scalePx(1), 0.0125 * m);
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.stroke();
  }
  const bar = gauge.style?.bar;
  const k = Math.max(scalePx(2), (0.1 * m * num(bar?.thickness, 0.25)) / 0.25);
  ctx.lineWidth = k;
  ctx.strokeStyle = fillPaint(ctx, bar?.track, cx - m, cy - m, 2 * m, 2 * m);
  ctx.beginPath();
  compassArc(ctx, cx, cy, m, START, START + SWEEP);
  ctx.stroke();
  if (reading.base !== null && Math.abs(f - z0) > 0.001) {
    ctx.strokeStyle = sweepPaint(ctx, gauge, cx, cy, o);
    strokeValueArc(ctx, cx, cy, m, START, SWEEP, z0, f);
  }
  ctx.restore();
  if (z0 > 0) drawZeroMark(ctx, cx, cy, m, 0.75 * k, START + SWEEP * z0, env.px);

  const h0 = Math.max(scalePx(3), 0.0875 * m);
  const split = splitDegreeUnit(gauge, reading.text, reading.unitLabel);
  const font = valueFont(gauge);
  const size = fitTextSize(ctx, split.text, font, o * valueSize(gauge), Math.max(1, 1.3 * m));
  const vy = cy + h0 + 0.06 * m + 0.36 * size;
  const offsets = unitOffsets(gauge, { x: 0, y: 0, w: 2 * o, h: 2 * o });
  const upx = Math.max(scalePx(8), 0.32 * size * offsets.scale);
  const uy = vy + 0.36 * size + 0.9 * upx + offsets.dy;
  const vw = measureValueText(ctx, split.text, font, size, reading.motion);
  const unitFont = { ...labelFont(gauge), color: labelColor(gauge) };
  const uw = split.unit ? textWidth(ctx, split.unit, unitFont, upx) : 0;
  if (reading.base !== null) {
    const half = Math.max(vw, uw) / 2 + 0.1 * size;
    const top = vy - 0.5 * size;
    const bottom = split.unit ? uy + 0.6 * upx : vy + 0.45 * size;
    ctx.save();
    ctx.beginPath();
    ctx.rect(cx - 2 * o, cy - 2 * o, 4 * o, 4 * o);
    ctx.rect(cx - half, top, 2 * half, bottom - top);
    ctx.clip('evenodd');
    const deg = START + SWEEP * f;
    const bw = Math.max(scalePx(1.5), 0.0375 * m);
    const [tx, ty] = polarPoint(cx, cy, 0.925 * m, deg);
    const [lx, ly] = polarPoint(cx, cy, bw, deg - 90);
    const [rx, ry] = polarPoint(cx, cy, bw, deg + 90);
    ctx.beginPath();
    ctx.moveTo(lx, ly);
    ctx.lineTo(tx, ty);
    ctx.lineTo(rx, ry);
    ctx.closePath();
    ctx.fillStyle = accentColor(gauge);
    ctx.fill();
    ctx.restore();
    ctx.save();
    ctx.beginPath();
    ctx.arc(cx, cy, h0, 0, Math.PI * 2);
    ctx.fillStyle = HUB_FILL;
    ctx.fill();
    ctx.lineWidth = Math.max(scalePx(1), 0.018 * m);
    ctx.strokeStyle = HUB_RING;
    ctx.stroke();
    ctx.restore();
  }
  drawValueText(ctx, split.text, cx, vy, font, size, { align: 'center', baseline: 'middle' }, reading.motion);
  if (split.unit) drawStyledText(ctx, split.unit, cx + offsets.dx, uy, unitFont, upx, { align: 'center', baseline: 'middle' });
  const tpx = Math.max(scalePx(9), (0.13 * m * labelSize(gauge)) / 0.16);
  const below = (split.unit ? uy + 0.5 * upx : vy + 0.5 * size) + 0.8 * tpx;
  drawCenteredTitle(ctx, gauge, env, tpx, cx, Math.max(cy + 0.9 * m, below), 2 * m * Math.sin(55 * DEG) * 0.9);
}

export function drawPowerRing(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const geo = prepared(ctx, gauge, env);
  if (!geo) return;
  const { cx, cy } = geo;
  const m = 0.82 * geo.r;
  const START = 225;
  const SWEEP = 270;
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const f = reading.base === null ? 0 : normalize(reading.base, range.min, range.max);
  const z0 = zeroFraction(range.min, range.max);
  const bar = gauge.style?.bar;
  const width = Math.max(scalePx(3), (0.14 * m * num(bar?.thickness, 0.25)) / 0.25);
  ctx.save();
  ctx.lineWidth = width;
  ctx.lineCap = 'round';
  ctx.strokeStyle = fillPaint(ctx, bar?.track, cx - m, cy - m, 2 * m, 2 * m);
  ctx.beginPath();
  compassArc(ctx, cx, cy, m, START, START + SWEEP);
  ctx.stroke();
  if (reading.base !== null && Math.abs(f - z0) > 0.004) {
    const zones = gauge.style?.zoneColors;
    const zone = zones?.length ? zoneAt(zones, shownValue(reading)) : null;
    ctx.strokeStyle = zone ? zone.color : fillPaint(ctx, bar?.fill, cx - m, cy - m, 2 * m, 2 * m);
    strokeValueArc(ctx, cx, cy, m, START, SWEEP, z0, f);
  }
  ctx.restore();
  if (z0 > 0) drawZeroMark(ctx, cx, cy, m, 0.7 * width, START + SWEEP * z0, env.px);
  const inner = Math.max(0, m - width / 2);
  const split = splitDegreeUnit(gauge, reading.text, reading.unitLabel);
  const font = valueFont(gauge);
  const size = fitTextSize(ctx, split.text, font, geo.r * valueSize(gauge), Math.max(1, 1.55 * inner));
  drawValueText(ctx, split.text, cx, cy - 0.02 * size, font, size, { align: 'center', baseline: 'middle' }, reading.motion);
  if (split.unit) {
    const offsets = unitOffsets(gauge, { x: 0, y: 0, w: 2 * geo.r, h: 2 * geo.r });
    const upx = Math.max(scalePx(8), 0.32 * size * offsets.scale);
    const unitFont = { ...labelFont(gauge), color: labelColor(gauge) };
    drawStyledText(ctx, split.unit, cx + offsets.dx, cy + 0.72 * size + offsets.dy, unitFont, upx, { align: 'center', baseline: 'middle' });
  }
  const ty = -0.44 * m;
  const circle = 0.92 * inner;
  const chord = Math.abs(ty) < circle ? 2 * Math.sqrt(circle * circle - ty * ty) : 0;
  drawCenteredTitle(ctx, gauge, env, (0.13 * m * labelSize(gauge)) / 0.16, cx, cy + ty, chord);
}

export function drawTilt(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const rect = gaugeRect(gauge, env);
  if (!(rect.w > 0 && rect.h > 0)) return;
  drawBackground(ctx, gauge, rect);
  const q = env.px;
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  let lo = range.min;
  let hi = range.max;
  const spans = lo < 0 && 0 < hi;
  if (spans) {
    const M = Math.max(Math.abs(lo), Math.abs(hi));
    lo = -M;
    hi = M;
  }
  const pad = 0.06 * Math.min(rect.w, rect.h);
  const R = Math.max(1, Math.min(rect.w / 2 - pad, (rect.h - 2 * pad) / 1.5));
  const cx = rect.x + rect.w / 2;
  // The arc spans R above the centre and R × cos 60° below it.
  const cy = rect.y + rect.h / 2 - 0.75 * R + R;
  const a0 = -90 - 120;
  const angleOf = (v: number) => (a0 + normalize(v, lo, hi) * 240) * DEG;
  const bar = gauge.style?.bar;
  const width = Math.max(3 * q, (0.1 * R * num(bar?.thickness, 0.25)) / 0.25);
  const ringR = Math.max(0, R - width / 2);
  ctx.save();
  ctx.lineWidth = width;
  ctx.lineCap = 'round';
  ctx.strokeStyle = fillPaint(ctx, bar?.track, cx - R, cy - R, 2 * R, 2 * R);
  ctx.beginPath();
  ctx.arc(cx, cy, ringR, a0 * DEG, (a0 + 240) * DEG);
  ctx.stroke();
  const base = reading.base;
  if (base !== null) {
    const from = angleOf(spans ? 0 : lo);
    const to = angleOf(base);
    ctx.lineCap = 'butt';
    ctx.strokeStyle = fillPaint(ctx, bar?.fill, cx - R, cy - R, 2 * R, 2 * R);
    ctx.beginPath();
    ctx.arc(cx, cy, ringR, Math.min(from, to), Math.max(from, to));
    ctx.stroke();
  }
  const rho = ringR - width / 2 - 2 * q;
  ctx.strokeStyle = gauge.style?.ticks?.color ?? labelColor(gauge);
  ctx.globalAlpha *= 0.6;
  ctx.lineWidth = 1.5 * q;
  ctx.beginPath();
  for (let i = 0; i <= 8; i++) {
    const a = (a0 + i * 30) * DEG;
    const r0 = Math.max(0, rho);
    const r1 = Math.max(0, rho - 0.08 * R);
    ctx.moveTo(cx + r0 * Math.cos(a), cy + r0 * Math.sin(a));
    ctx.lineTo(cx + r1 * Math.cos(a), cy + r1 * Math.sin(a));
  }
  ctx.stroke();
  ctx.restore();
  if (base !== null) {
    const a = angleOf(base);
    ctx.save();
    ctx.beginPath();
    ctx.arc(cx + ringR * Math.cos(a), cy + ringR * Math.sin(a), Math.max(2 * q, 0.06 * R), 0, Math.PI * 2);
    ctx.fillStyle = valueFont(gauge).color;
    ctx.fill();
    ctx.restore();
  }
  const px = (0.42 * R * valueSize(gauge)) / 0.42;
  const readout = measureReadout(ctx, gauge, reading.text, unitShown(gauge) ? reading.unitLabel : '', px, reading.motion);
  const room = 0.6 * 2 * Math.max(1, rho - 0.08 * R);
  const s = readout.total > room && readout.total > 0 ? room / readout.total : 1;
  drawReadout(ctx, gauge, readout, cx, cy + 0.02 * R, px, s, 'center', reading.motion);
  const chord = 0.9 * (2 * ringR * Math.sin(60 * DEG) - width);
  drawCenteredTitle(ctx, gauge, env, Math.max(9 * q, 0.13 * R), cx, cy + 0.42 * R, chord);
}

