// Direction and body motion: compass rose, heading card, moving tape,
// friction circle, g plot and attitude indicator.
import type { Gauge } from '../../app/store/projectModel';
import { ClearingMap } from '../draw/boundedMap';
import { parseColor, withAlpha } from '../draw/colors';
import type { Ctx2D, Rect } from '../draw/context';
import { fontString } from '../draw/fonts';
import { niceStep } from '../draw/layout';
import { scalePx } from '../draw/scale';
import { drawBackground } from '../draw/shapes';
import { drawStyledText, ellipsize, fitTextSize, textWidth } from '../draw/text';
import { drawValueText } from '../draw/valueText';
import { formatValue } from '../../telemetry/format';
import { niceCeil } from '../../telemetry/stats';
import { findUnit, toDisplayUnit } from '../../telemetry/units';
import { type GaugeReading, gaugeRange, gaugeRect, gaugeValue, paceDisplayValue } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { DEG, clamp, labelColor, labelFont, labelSize, num, solidColor, titleText, unitShown, valueFont, valueSize } from './common';
import {
  accentColor, accentOf, dialGeometry, drawCompactReadout, drawReadout, measureReadout, polarPoint,
} from './dialHelpers';

export const COMPASS_POINTS = ['N', 'NE', 'E', 'SE', 'S', 'SW', 'W', 'NW'] as const;

export function compassPoint(heading: number): string {
  const h = ((heading % 360) + 360) % 360;
  return COMPASS_POINTS[Math.round(h / 45) % 8];
}

const usable = (gauge: Gauge, env: RenderEnv): Rect | null => {
  const r = gaugeRect(gauge, env);
  return r.w > 0 && r.h > 0 ? r : null;
};

function triangle(ctx: Ctx2D, pts: Array<[number, number]>, color: string): void {
  ctx.beginPath();
  ctx.moveTo(pts[0][0], pts[0][1]);
  for (const p of pts.slice(1)) ctx.lineTo(p[0], p[1]);
  ctx.closePath();
  ctx.fillStyle = color;
  ctx.fill();
}

export function drawCompass(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const rect = usable(gauge, env);
  if (!rect) return;
  drawBackground(ctx, gauge, rect);
  const q = env.px;
  const { cx, cy, r } = dialGeometry(gauge, env);
  const ring = 0.8 * r;
  const tickColor = gauge.style?.ticks?.color ?? labelColor(gauge);
  ctx.save();
  ctx.strokeStyle = tickColor;
  for (let i = 0; i < 24; i++) {
    const deg = i * 15;
    const major = deg % 90 === 0;
    const [x0, y0] = polarPoint(cx, cy, ring - (major ? 0.12 : 0.06) * r, deg);
    const [x1, y1] = polarPoint(cx, cy, ring, deg);
    ctx.globalAlpha = major ? 1 : 0.45;
    ctx.lineWidth = major ? 1.5 * q : q;
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.stroke();
  }
  ctx.restore();
  const letterPx = Math.max(8 * q, 0.17 * r);
  const label = labelFont(gauge);
  (['N', 'E', 'S', 'W'] as const).forEach((letter, i) => {
    const [x, y] = polarPoint(cx, cy, ring - 0.24 * r, i * 90);
    const font = letter === 'N' ? { ...label, color: accentOf(gauge) } : label;
    drawStyledText(ctx, letter, x, y, font, letterPx, { align: 'center', baseline: 'middle' });
  });
  const reading = gaugeValue(gauge, env);
  if (reading.base !== null) {
    const h = reading.converted ?? reading.base;
    const [tx, ty] = polarPoint(cx, cy, 0.83 * r, h);
    const [bx, by] = polarPoint(cx, cy, 0.97 * r, h);
    const nx = Math.cos(h * DEG) * 0.08 * r;
    const ny = Math.sin(h * DEG) * 0.08 * r;
    ctx.save();
    triangle(ctx, [[tx, ty], [bx + nx, by + ny], [bx - nx, by - ny]], accentOf(gauge));
    ctx.restore();
  }
  const title = titleText(gauge);
  if (title) {
    const size = fitTextSize(ctx, title, label, Math.min(0.16 * r, Math.max(9 * q, 0.8 * r * labelSize(gauge))), 1.1 * r);
    drawStyledText(ctx, ellipsize(ctx, title, label, size, 1.1 * r), cx, cy - 0.33 * r, label, size, { align: 'center', baseline: 'middle' });
  }
  const text = reading.base === null ? '--' : `${reading.text}°`;
  const font = valueFont(gauge);
  const size = fitTextSize(ctx, text, font, (0.34 * r * valueSize(gauge)) / 0.42, Math.max(1, 0.8 * r));
  drawValueText(ctx, text, cx, cy - 0.04 * r, font, size, { align: 'center', baseline: 'middle' }, reading.motion);
  if (reading.base !== null) {
    drawStyledText(ctx, compassPoint(reading.converted ?? reading.base), cx, cy + 0.04 * r + 0.62 * size, label, Math.max(8 * q, size / 2), { align: 'center', baseline: 'middle' });
  }
}

export function headingText(heading: number | null): string {
  if (heading === null || !Number.isFinite(heading)) return '--';
  return `${((Math.round(heading) % 360) + 360) % 360}°`;
}

export function drawHeading(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usable(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const titlePx = Math.max(scalePx(9), (0.09 * Math.min(r.w, r.h) * labelSize(gauge)) / 0.16);
  const title = titleText(gauge);
  const strip = title ? 1.8 * titlePx : 0;
  // A title strip taller than the gauge leaves no dial rather than a negative one.
  const m = Math.max(0, Math.min(r.w, r.h - strip) / 2);
  const cx = r.x + r.w / 2;
  const cy = r.y + (r.h - strip) / 2;
  const card = 0.84 * m;
  const reading = gaugeValue(gauge, env);
  const heading = reading.base === null ? null : (reading.converted ?? reading.base);
  if (m > 0) {
    ctx.save();
    ctx.strokeStyle = 'rgba(255,255,255,0.08)';
    ctx.lineWidth = Math.max(scalePx(1), 0.02 * m);
    ctx.beginPath();
    ctx.arc(cx, cy, m, 0, Math.PI * 2);
    ctx.stroke();
    const turn = -(heading ?? 0);
    for (let i = 0; i < 36; i++) {
      const deg = i * 10 + turn;
      const major = i % 9 === 0;
      const [x0, y0] = polarPoint(cx, cy, card, deg);
      const [x1, y1] = polarPoint(cx, cy, card * (major ? 0.8 : 0.89), deg);
      ctx.strokeStyle = major ? 'rgba(255,255,255,0.5)' : 'rgba(255,255,255,0.16)';
      ctx.lineWidth = major ? Math.max(scalePx(1.5), 0.026 * m) : Math.max(scalePx(1), 0.016 * m);
      ctx.beginPath();
      ctx.moveTo(x0, y0);
      ctx.lineTo(x1, y1);
      ctx.stroke();
    }
    ctx.restore();
    const size = Math.max(scalePx(8), 0.18 * m);
    (['N', 'E', 'S', 'W'] as const).forEach((letter, i) => {
      const [x, y] = polarPoint(cx, cy, Math.max(0, card - 0.32 * m), i * 90 + turn);
      const font = letter === 'N' ? { ...valueFont(gauge), color: accentColor(gauge) } : labelFont(gauge);
      drawStyledText(ctx, letter, x, y, font, size, { align: 'center', baseline: 'middle' });
    });
    const [tx, ty] = polarPoint(cx, cy, card + 0.1 * m, 0);
    ctx.save();
    triangle(ctx, [[tx, ty], polarPoint(cx, cy, card - 0.04 * m, -7), polarPoint(cx, cy, card - 0.04 * m, 7)], accentColor(gauge));
    ctx.restore();
    const unit = unitShown(gauge) && heading !== null ? compassPoint(heading) : '';
    drawCompactReadout(ctx, gauge, headingText(heading), unit, cx, cy, m * valueSize(gauge), 0.78 * m, 'center', null);
  }
  if (title) {
    const label = labelFont(gauge);
    const width = 0.92 * r.w;
    const size = fitTextSize(ctx, title, label, titlePx, width);
    drawStyledText(ctx, ellipsize(ctx, title, label, size, width), cx, r.y + r.h - strip / 2, label, size, { align: 'center', baseline: 'middle' });
  }
}

const CIRCULAR_STEPS = [5, 10, 15, 30, 45, 90];
const MAX_TAPE_MAJORS = 200;
const tapeSteps = new ClearingMap<string, number>(500);

function tapeDecimals(step: number): number {
  return Math.max(0, -Math.floor(Math.log10(step)));
}

export function tapeStep(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, circular: boolean, window: number, S: number, labelPx: number, lo: number, hi: number): number {
  const font = labelFont(gauge);
  const big = Math.abs(hi) >= Math.abs(lo) ? hi : lo;
  const digits = String(Math.trunc(Math.abs(big))).length;
  const key = `${fontString(font, labelPx)}|${window}|${env.px}|${circular}|${big < 0}|${digits}|${S}`;
  const known = tapeSteps.get(key);
  if (known !== undefined) return known;
  const room = (step: number, text: string) => step * S >= 1.9 * textWidth(ctx, text, font, labelPx);
  let step: number;
  if (circular) {
    step = CIRCULAR_STEPS.find((s) => room(s, '000')) ?? 90;
  } else {
    step = niceStep(window, 4);
    for (let i = 0; i < 12; i++) {
      if (room(step, Math.abs(big).toFixed(tapeDecimals(step)).replace(/^/, big < 0 ? '-' : ''))) break;
      step = nextNice(step);
    }
  }
  return tapeSteps.set(key, step);
}

function nextNice(step: number): number {
  const threshold = step * 1.0001;
  let m = 10 ** Math.floor(Math.log10(threshold));
  for (;;) {
    for (const f of [1, 2, 5, 10]) if (f * m > threshold) return f * m;
    m *= 10;
  }
}

export function drawTape(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usable(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const q = env.px;
  const reading = paceDisplayValue(gauge, env);
  const field = gauge.value?.field ?? '';
  const circular = field === 'bearing' || field === 'heading';
  const unit = findUnit(field, gauge.value?.unit);
  const range = gaugeRange(gauge, env);
  const ends = [toDisplayUnit(range.min, unit), toDisplayUnit(range.max, unit)];
  const lo = Math.min(...ends);
  const hi = Math.max(...ends);
  const A = circular ? 360 : field === 'distance' ? niceStep((hi - lo) / 5, 5) * 5 : Math.max((hi - lo) / 5, 1e-6);
  const S = r.w / A;
  const cx = r.x + r.w / 2;
  const pad = 0.04 * r.w;
  ctx.save();
  ctx.beginPath();
  ctx.rect(r.x, r.y, r.w, r.h);
  ctx.clip();
  const labelPx = Math.max(9 * q, labelSize(gauge) * r.h);
  const headerY = r.y + 0.06 * r.h + 0.7 * labelPx;
  const readPx = (1.6 * labelPx * valueSize(gauge)) / 0.42;
  const text = reading.base === null ? '--' : reading.text;
  const readout = measureReadout(ctx, gauge, text, unitShown(gauge) ? reading.unitLabel : '', readPx, reading.motion);
  const title = titleText(gauge);
  const label = labelFont(gauge);
  if (title) {
    const tw = textWidth(ctx, title, label, labelPx);
    const available = r.w - 2 * pad;
    const s = Math.min(1, available / (tw + 0.6 * labelPx + readout.total));
    drawStyledText(ctx, title, r.x + pad, headerY, label, labelPx * s, { baseline: 'middle' });
    drawReadout(ctx, gauge, readout, r.x + r.w - pad, headerY, readPx, s, 'right', reading.motion);
  } else {
    drawReadout(ctx, gauge, readout, cx, headerY, readPx, 1, 'center', reading.motion);
  }
  const valueColor = valueFont(gauge).color;
  triangle(ctx, [[cx, r.y + 0.44 * r.h], [cx - 0.05 * r.h, r.y + 0.35 * r.h], [cx + 0.05 * r.h, r.y + 0.35 * r.h]], valueColor);
  if (reading.base === null || reading.converted === null) {
    ctx.restore();
    return;
  }
  const G = circular ? reading.converted : clamp(reading.converted, lo, hi);
  const tickPx = Math.max(8 * q, Math.min(0.16 * r.h, readPx / 2));
  const L = tapeStep(ctx, gauge, env, circular, A, S, tickPx, lo, hi);
  const tickColor = gauge.style?.ticks?.color ?? labelColor(gauge);
  const first = Math.floor((G - A / 2) / L);
  const inside = (v: number) => circular || (v >= lo - 1e-6 * L && v <= hi + 1e-6 * L);
  const xOf = (v: number) => cx + (v - G) * S;
  const decimals = tapeDecimals(L);
  const labels: Array<[string, number, boolean]> = [];
  ctx.strokeStyle = tickColor;
  ctx.lineWidth = 1.5 * q;
  for (let k = 0; k <= MAX_TAPE_MAJORS; k++) {
    const v = (first + k) * L;
    if ((v - G) * S > r.w / 2 + L * S) break;
    if (inside(v)) {
      ctx.globalAlpha = 0.7;
      ctx.beginPath();
      ctx.moveTo(xOf(v), r.y + 0.48 * r.h);
      ctx.lineTo(xOf(v), r.y + 0.68 * r.h);
      ctx.stroke();
      let t: string;
      if (circular) {
        const d = ((Math.round(v) % 360) + 360) % 360;
        t = d === 0 ? 'N' : d === 90 ? 'E' : d === 180 ? 'S' : d === 270 ? 'W' : String(d);
      } else {
        t = (Math.abs(v) < L / 2 ? 0 : v).toFixed(decimals);
      }
      labels.push([t, xOf(v), t === 'N']);
    }
    ctx.globalAlpha = 0.3;
    ctx.beginPath();
    for (let j = 1; j < 5; j++) {
      const mv = v + (j * L) / 5;
      if (!inside(mv)) continue;
      ctx.moveTo(xOf(mv), r.y + 0.53 * r.h);
      ctx.lineTo(xOf(mv), r.y + 0.63 * r.h);
    }
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
  for (const [t, x, north] of labels) {
    const w = textWidth(ctx, t, label, tickPx);
    if (x - w / 2 < r.x + pad / 2 || x + w / 2 > r.x + r.w - pad / 2) continue;
    const font = north ? { ...label, color: accentOf(gauge) } : label;
    drawStyledText(ctx, t, x, r.y + 0.81 * r.h, font, tickPx, { align: 'center', baseline: 'middle' });
  }
  ctx.restore();
}

export function gScale(gauge: Gauge, env: RenderEnv): number {
  const own = gauge.value;
  const hasMin = Number.isFinite(own?.min);
  const hasMax = Number.isFinite(own?.max);
  if (hasMin || hasMax) {
    const v = Math.max(Math.abs(hasMin ? own.min! : 0), Math.abs(hasMax ? own.max! : 0));
    return Number.isFinite(v) ? clamp(v, 0.5, 50) : 1.5;
  }
  const lat = env.rangeFor(gauge, 'accelLateral')?.absP99;
  const lon = env.rangeFor(gauge, 'accelLongitudinal')?.absP99;
  const m = Math.max(Number.isFinite(lat) ? lat! : 0, Number.isFinite(lon) ? lon! : 0);
  return clamp(niceCeil(m) || 1, 1, 50);
}

export interface FaceLayout {
  areaTop: number;
  a: number;
  cx: number;
  cy: number;
  R: number;
  titleY: number;
  readoutY: number;
  labelPx: number;
  valuePx: number;
  innerWidth: number;
}

export function faceLayout(gauge: Gauge, r: Rect): FaceLayout {
  const a = Math.min(r.h, 1.3 * r.w);
  const areaTop = r.y + (r.h - a) / 2;
  const pad = 0.06 * Math.min(r.w, a);
  const top = areaTop + (titleText(gauge) ? 0.12 * a : pad);
  const bottom = areaTop + a - (gauge.style?.value?.show !== false ? 0.14 * a : pad);
  const band = Math.max(0, bottom - top);
  const labelPx = (0.08 * a * labelSize(gauge)) / 0.16;
  return {
    areaTop,
    a,
    cx: r.x + r.w / 2,
    cy: top + band / 2,
    R: Math.max(1, Math.min(r.w / 2 - pad, band / 2)),
    titleY: areaTop + 0.065 * a,
    readoutY: areaTop + 0.925 * a,
    labelPx,
    valuePx: (1.6 * labelPx * valueSize(gauge)) / 0.42,
    innerWidth: Math.max(1, 0.92 * r.w),
  };
}

interface GPoint {
  x: number;
  y: number;
}

function channelGauge(gauge: Gauge, field: string): Gauge {
  return { ...gauge, value: { ...gauge.value, field, unit: 'g', animation: { ...gauge.value?.animation, type: 'none' } as Gauge['value']['animation'] } };
}

function accelAt(gauge: Gauge, env: RenderEnv, t: number): GPoint | null {
  const at = { ...env, t };
  const lat = gaugeValue(channelGauge(gauge, 'accelLateral'), at).base;
  const lon = gaugeValue(channelGauge(gauge, 'accelLongitudinal'), at).base;
  return lat === null || lon === null ? null : { x: lat, y: lon };
}

function magnitude(gauge: Gauge, env: RenderEnv, point: GPoint | null): number | null {
  if (point) return Math.hypot(point.x, point.y);
  return gaugeValue(channelGauge(gauge, 'gforce'), env).base;
}

function magnitudeText(gauge: Gauge, value: number | null, empty: string): { text: string; unit: string } {
  const unit = findUnit('gforce', gauge.value?.unit);
  if (value === null) return { text: empty, unit: unit.label };
  return { text: formatValue(toDisplayUnit(value, unit), unit, num(gauge.value?.decimals, 2)), unit: unit.label };
}

// On the unit disc, pulled in so a dot of the given radius stays inside.
function placed(p: GPoint, g: number, R: number, dot: number): [number, number] {
  let x = p.x / g;
  let y = p.y / g;
  const limit = Math.max(0, (R - dot) / R);
  const d = Math.hypot(x, y);
  if (d > limit && d > 0) {
    x *= limit / d;
    y *= limit / d;
  }
  return [x * R, -y * R];
}

const TRAIL_SECONDS = 1.5;

export function drawFrictionCircle(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usable(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const pad = 0.06 * Math.min(r.w, r.h);
  const title = titleText(gauge);
  const valueOn = gauge.style?.value?.show !== false;
  const titleBand = title ? 0.12 * r.h : 0;
  const valueBand = valueOn ? 0.14 * r.h : 0;
  const gap = 0.015 * r.h;
  const R = Math.max(0, Math.min((r.w - 2 * pad) / 2, (r.h - 2 * pad - titleBand - valueBand) / 2 - gap));
  const stack = titleBand + 2 * R + valueBand + (title ? gap : 0) + (valueOn ? gap : 0);
  const top = r.y + (r.h - stack) / 2;
  const cx = r.x + r.w / 2;
  const cy = top + titleBand + (title ? gap : 0) + R;
  const g = gScale(gauge, env);
  const now = accelAt(gauge, env, env.t);
  const mag = magnitude(gauge, env, now);
  const mt = magnitudeText(gauge, mag, '—');
  const unitOn = unitShown(gauge);
  const font = valueFont(gauge);
  const innerW = Math.max(1, r.w - 2 * pad);
  let vpx = Math.min(0.9 * valueBand, R / 2) * Math.min(1.2, valueSize(gauge) / 0.42);
  const label = labelFont(gauge);
  if (R > 0) {
    ctx.save();
    ctx.beginPath();
    ctx.arc(cx, cy, R, 0, Math.PI * 2);
    const track = gauge.style?.bar?.track;
    ctx.fillStyle = solidColor(track) ?? 'rgba(255,255,255,0.18)';
    ctx.globalAlpha *= 0.5;
    ctx.fill();
    ctx.restore();
    const lineColor = gauge.style?.ticks?.color ?? 'rgba(255,255,255,0.25)';
    const step = Math.max(0.5, g / 12);
    ctx.save();
    ctx.strokeStyle = lineColor;
    ctx.lineWidth = env.px;
    const rings = Math.min(100, Math.ceil(g / step - 1e-9));
    for (let i = 1; i <= rings; i++) {
      const v = Math.min(g, i * step);
      ctx.globalAlpha = v >= g - 1e-9 ? 0.6 : 0.3;
      ctx.beginPath();
      ctx.arc(cx, cy, (v / g) * R, 0, Math.PI * 2);
      ctx.stroke();
    }
    ctx.globalAlpha = 0.3;
    ctx.beginPath();
    ctx.moveTo(cx - R, cy);
    ctx.lineTo(cx + R, cy);
    ctx.moveTo(cx, cy - R);
    ctx.lineTo(cx, cy + R);
    ctx.stroke();
    ctx.restore();
    const unit = findUnit('gforce', gauge.value?.unit);
    const fullText = `${Number(toDisplayUnit(g, unit).toFixed(2))}${unit.label}`;
    const fs = Math.max(8 * env.px, Math.min(vpx / 2, 0.16 * R));
    drawStyledText(ctx, fullText, cx + 0.96 * R, cy - 0.35 * fs, label, fs, { align: 'right', baseline: 'bottom' });
    const dot = Math.max(3 * env.px, 0.07 * R);
    const color = solidColor(gauge.style?.bar?.fill) ?? gradientFirst(gauge) ?? font.color;
    if (now) {
      ctx.save();
      ctx.lineCap = 'round';
      ctx.strokeStyle = color;
      ctx.lineWidth = Math.max(1.5 * env.px, 0.035 * R);
      let prev: [number, number] | null = null;
      for (let i = 0; i <= 18; i++) {
        const p = accelAt(gauge, env, env.t - TRAIL_SECONDS * (1 - i / 18));
        const xy = p ? placed(p, g, R, dot) : null;
        if (xy && prev) {
          ctx.globalAlpha = 0.8 * (i / 18);
          ctx.beginPath();
          ctx.moveTo(cx + prev[0], cy + prev[1]);
          ctx.lineTo(cx + xy[0], cy + xy[1]);
          ctx.stroke();
        }
        prev = xy;
      }
      ctx.restore();
      const [dx, dy] = placed(now, g, R, dot);
      ctx.save();
      ctx.beginPath();
      ctx.arc(cx + dx, cy + dy, dot, 0, Math.PI * 2);
      ctx.fillStyle = color;
      ctx.fill();
      ctx.lineWidth = Math.max(1, 0.25 * dot);
      ctx.strokeStyle = font.color;
      ctx.stroke();
      ctx.restore();
    }
  }
  if (valueOn) {
    const w = textWidth(ctx, mt.text, font, vpx) + (unitOn ? textWidth(ctx, ` ${mt.unit}`, font, 0.45 * vpx) : 0);
    if (w > innerW && w > 0) vpx *= innerW / w;
    const vy = cy + R + gap + valueBand / 2;
    const vw = textWidth(ctx, mt.text, font, vpx);
    const uw = unitOn ? textWidth(ctx, ` ${mt.unit}`, { ...font, color: labelColor(gauge) }, 0.45 * vpx) : 0;
    const x0 = cx - (vw + uw) / 2;
    drawValueText(ctx, mt.text, x0, vy, font, vpx, { align: 'left', baseline: 'middle' });
    if (unitOn) drawStyledText(ctx, ` ${mt.unit}`, x0 + vw, vy, { ...font, color: labelColor(gauge) }, 0.45 * vpx, { baseline: 'middle' });
  }
  if (title) {
    const size = fitTextSize(ctx, title, label, Math.max(9 * env.px, Math.min(labelSize(gauge) * r.h, 0.8 * titleBand, vpx / 1.6)), innerW);
    drawStyledText(ctx, ellipsize(ctx, title, label, size, innerW), cx, top + titleBand / 2, label, size, { align: 'center', baseline: 'middle' });
  }
}

function gradientFirst(gauge: Gauge): string | null {
  const fill = gauge.style?.bar?.fill;
  return fill?.type === 'gradient' && typeof fill.gradient?.stops?.[0]?.color === 'string' ? fill.gradient.stops[0].color : null;
}

const FACE = 'rgba(10,12,16,0.55)';
const FACE_RING = 'rgba(255,255,255,0.18)';

function ringLabel(v: number): string {
  if (v < 1) return String(Number(v.toFixed(2)));
  return v.toFixed(1);
}

function faceTitle(ctx: Ctx2D, gauge: Gauge, f: FaceLayout): void {
  const title = titleText(gauge);
  if (!title) return;
  const label = labelFont(gauge);
  const size = fitTextSize(ctx, title, label, f.labelPx, f.innerWidth);
  drawStyledText(ctx, ellipsize(ctx, title, label, size, f.innerWidth), f.cx, f.titleY, label, size, { align: 'center', baseline: 'middle' });
}

function faceReadout(ctx: Ctx2D, gauge: Gauge, f: FaceLayout, text: string, unit: string, reading?: GaugeReading): void {
  if (gauge.style?.value?.show === false) return;
  const readout = measureReadout(ctx, gauge, text, unitShown(gauge) ? unit : '', f.valuePx, reading?.motion);
  const s = readout.total > f.innerWidth && readout.total > 0 ? f.innerWidth / readout.total : 1;
  drawReadout(ctx, gauge, readout, f.cx, f.readoutY, f.valuePx, s, 'center', reading?.motion);
}

export function drawGForcePlot(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usable(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const f = faceLayout(gauge, r);
  const { cx, cy, R } = f;
  const e = env.px;
  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, R, 0, Math.PI * 2);
  ctx.fillStyle = FACE;
  ctx.fill();
  ctx.strokeStyle = FACE_RING;
  ctx.lineWidth = e;
  ctx.stroke();
  ctx.strokeStyle = 'rgba(255,255,255,0.10)';
  ctx.setLineDash([2 * e, 3 * e]);
  ctx.beginPath();
  ctx.arc(cx, cy, R / 2, 0, Math.PI * 2);
  ctx.stroke();
  ctx.setLineDash([]);
  ctx.beginPath();
  ctx.moveTo(cx - R, cy);
  ctx.lineTo(cx + R, cy);
  ctx.moveTo(cx, cy - R);
  ctx.lineTo(cx, cy + R);
  ctx.stroke();
  ctx.restore();
  const g = gScale(gauge, env);
  const unit = findUnit('gforce', gauge.value?.unit);
  const size = Math.max(scalePx(8), Math.min(f.valuePx / 2, 0.11 * R));
  const label = labelFont(gauge);
  for (const [radius, v, withUnit] of [[R, g, true], [R / 2, g / 2, unit.label === 'g']] as const) {
    const text = ringLabel(toDisplayUnit(v, unit)) + (withUnit ? unit.label : '');
    drawStyledText(ctx, text, cx + radius - 0.3 * size, cy - 0.7 * size, label, size, { align: 'right', baseline: 'middle' });
  }
  const now = accelAt(gauge, env, env.t);
  const accent = accentColor(gauge);
  const dot = Math.max(scalePx(3), 0.09 * R);
  if (now) {
    ctx.save();
    ctx.lineCap = 'round';
    ctx.strokeStyle = accent;
    ctx.lineWidth = Math.max(scalePx(1.5), dot / 2);
    let prev: [number, number] | null = null;
    for (let i = 0; i <= 12; i++) {
      const p = accelAt(gauge, env, env.t - TRAIL_SECONDS * (1 - i / 12));
      const xy = p ? placed(p, g, R, dot) : null;
      if (xy && prev) {
        ctx.globalAlpha = 0.7 * (i / 12);
        ctx.beginPath();
        ctx.moveTo(cx + prev[0], cy + prev[1]);
        ctx.lineTo(cx + xy[0], cy + xy[1]);
        ctx.stroke();
      }
      prev = xy;
    }
    ctx.restore();
    const [dx, dy] = placed(now, g, R, dot);
    ctx.save();
    ctx.shadowColor = accent;
    ctx.shadowBlur = 0.18 * R;
    ctx.beginPath();
    ctx.arc(cx + dx, cy + dy, dot, 0, Math.PI * 2);
    ctx.fillStyle = accent;
    ctx.fill();
    ctx.restore();
  }
  const mt = magnitudeText(gauge, magnitude(gauge, env, now), '--');
  faceReadout(ctx, gauge, f, mt.text, mt.unit);
  faceTitle(ctx, gauge, f);
}

export function drawHorizon(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usable(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const f = faceLayout(gauge, r);
  const { cx, cy, R } = f;
  const reading = gaugeValue(gauge, env);
  const lean = reading.base ?? 0;
  const accent = accentColor(gauge);
  const track = solidColor(gauge.style?.bar?.track);
  const ground = track && parseColor(track) ? withAlpha(track, 0.25) : withAlpha(FACE_RING, 0.25);
  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, R, 0, Math.PI * 2);
  ctx.fillStyle = FACE;
  ctx.fill();
  ctx.clip();
  ctx.translate(cx, cy);
  ctx.rotate(-lean * DEG);
  ctx.fillStyle = withAlpha(accent, 0.25);
  ctx.fillRect(-1.6 * R, -1.6 * R, 3.2 * R, 1.6 * R);
  ctx.fillStyle = ground;
  ctx.fillRect(-1.6 * R, 0, 3.2 * R, 1.6 * R);
  ctx.strokeStyle = accent;
  ctx.lineWidth = Math.max(scalePx(1.5), 0.035 * R);
  ctx.beginPath();
  ctx.moveTo(-1.6 * R, 0);
  ctx.lineTo(1.6 * R, 0);
  ctx.stroke();
  ctx.strokeStyle = 'rgba(255,255,255,0.55)';
  ctx.lineWidth = scalePx(1);
  ctx.beginPath();
  ctx.arc(0, 0, 0.92 * R, -150 * DEG, -30 * DEG);
  ctx.stroke();
  ctx.lineWidth = scalePx(1.5);
  ctx.beginPath();
  for (const deg of [0, 10, -10, 20, -20, 30, -30, 45, -45, 60, -60]) {
    const long = deg % 30 === 0 ? 0.14 : 0.07;
    const [x0, y0] = polarPoint(0, 0, 0.92 * R, deg);
    const [x1, y1] = polarPoint(0, 0, (0.92 - long) * R, deg);
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
  }
  ctx.stroke();
  ctx.restore();

  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, R, 0, Math.PI * 2);
  ctx.strokeStyle = FACE_RING;
  ctx.lineWidth = scalePx(1);
  ctx.stroke();
  triangle(ctx, [[cx, cy - 0.76 * R], [cx - 0.072 * R, cy - 0.64 * R], [cx + 0.072 * R, cy - 0.64 * R]], accent);
  const vc = valueFont(gauge).color;
  ctx.strokeStyle = vc;
  ctx.lineCap = 'round';
  ctx.lineWidth = Math.max(scalePx(1.5), 0.05 * R);
  ctx.beginPath();
  ctx.moveTo(cx - 0.4 * R, cy);
  ctx.lineTo(cx - 0.15 * R, cy);
  ctx.moveTo(cx + 0.15 * R, cy);
  ctx.lineTo(cx + 0.4 * R, cy);
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(cx, cy, Math.max(scalePx(1.5), 0.05 * R), 0, Math.PI * 2);
  ctx.fillStyle = vc;
  ctx.fill();
  ctx.restore();
  const sign = reading.base !== null && /^[0-9.,]*[1-9]/.test(reading.text) ? '+' : '';
  faceReadout(ctx, gauge, f, sign + reading.text, reading.unitLabel, reading);
  faceTitle(ctx, gauge, f);
}

