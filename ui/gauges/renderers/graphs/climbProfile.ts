// The elevation ahead coloured by grade, with the grade now and the distance
// and height to the next summit.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D, Rect } from '../../draw/context';
import { drawBackground } from '../../draw/shapes';
import { drawStyledText, textWidth } from '../../draw/text';
import { drawValueText, measureValueText } from '../../draw/valueText';
import { gaugeRect } from '../../render/gaugeValue';
import type { RenderEnv } from '../../render/renderEnv';
import { labelColor, labelFont, valueFont } from '../common';
import { boundedLookahead } from '../lookahead';
import { type ClimbData, climbData, firstIndexAbove, gradeColor, interpolateAt } from './climbData';
import { drawDot, graphLayout } from './graphHelpers';
import { pathColor, pathWidth } from './pathColors';

export const CLIMB_LOOKAHEAD_M = 2_000;
const BY_TIME_AHEAD_S = 300;
const FAINT_TRACK = 'rgba(255,255,255,0.18)';

export function climbLookahead(value: unknown): number {
  return Math.max(200, boundedLookahead(value) ?? CLIMB_LOOKAHEAD_M);
}

export function formatGrade(grade: number | null): string {
  if (grade === null || !Number.isFinite(grade)) return '--';
  let text = Math.abs(grade) < 9.95 ? grade.toFixed(1) : grade.toFixed(0);
  if (Number(text) === 0) return text.replace('-', '');
  if (!text.startsWith('-')) text = `+${text}`;
  return text;
}

function heightText(climb: number, imperial: boolean): string {
  const v = Math.round(imperial ? climb * 3.28084 : climb);
  return `${v < 0 ? '−' : '+'}${Math.abs(v)} ${imperial ? 'ft' : 'm'}`;
}

export function summitDistanceText(d: number, imperial: boolean): string {
  if (imperial) return d < 482.8 ? `${Math.round((d * 3.28084) / 50) * 50} ft` : `${(d / 1609.344).toFixed(1)} mi`;
  return d < 1000 ? `${Math.round(d / 10) * 10} m` : `${(d / 1000).toFixed(1)} km`;
}

export interface ClimbWindow {
  x0: number;
  start: number;
  end: number;
  ahead: number;
  band: number;
}

export function climbWindow(data: ClimbData, trackTime: number, lookaheadM: unknown): ClimbWindow {
  const x0 = data.byDistance ? interpolateAt(data.times, data.xs, trackTime) : trackTime;
  const ahead = data.byDistance ? climbLookahead(lookaheadM) : BY_TIME_AHEAD_S;
  return { x0, start: x0 - ahead / 4, end: x0 + ahead, ahead, band: ahead / 20 };
}

// Grade now: over ±50 m by distance, the grade channel by time.
function gradeNow(data: ClimbData, x0: number, env: RenderEnv, gauge: Gauge): number | null {
  if (!data.byDistance) return env.viewFor(gauge)?.value('grade', env.t, 0, true) ?? null;
  const a = Math.max(data.xs[0], x0 - 50);
  const b = Math.min(data.xs[data.xs.length - 1], x0 + 50);
  if (!(b - a > 1)) return null;
  return ((interpolateAt(data.xs, data.eles, b) - interpolateAt(data.xs, data.eles, a)) / (b - a)) * 100;
}

function bandGrade(data: ClimbData, a: number, b: number): number {
  if (!data.byDistance) {
    const g = data.grades ? interpolateAt(data.xs, data.grades, (a + b) / 2) : NaN;
    return Number.isFinite(g) ? g : 0;
  }
  return ((interpolateAt(data.xs, data.eles, b) - interpolateAt(data.xs, data.eles, a)) / (b - a)) * 100;
}

function profilePath(ctx: Ctx2D, data: ClimbData, a: number, b: number, X: (x: number) => number, Y: (e: number) => number, closeTo: number | null): void {
  ctx.beginPath();
  const ya = Y(interpolateAt(data.xs, data.eles, a));
  if (closeTo !== null) {
    ctx.moveTo(X(a), closeTo);
    ctx.lineTo(X(a), ya);
  } else {
    ctx.moveTo(X(a), ya);
  }
  for (let i = firstIndexAbove(data.xs, a); i < data.xs.length && data.xs[i] < b; i++) ctx.lineTo(X(data.xs[i]), Y(data.eles[i]));
  ctx.lineTo(X(b), Y(interpolateAt(data.xs, data.eles, b)));
  if (closeTo !== null) {
    ctx.lineTo(X(b), closeTo);
    ctx.closePath();
  }
}

function isImperial(gauge: Gauge, env: RenderEnv): boolean {
  if (gauge.value?.field === 'ele') return gauge.value.unit === 'ft';
  return env.unitSystem === 'imperial';
}

function drawClimbHeader(ctx: Ctx2D, gauge: Gauge, rect: Rect, padX: number, headY: number, size: number, grade: string, toTop: string): void {
  const vfont = valueFont(gauge);
  const lfont = { ...labelFont(gauge), letterSpacing: 0 };
  const unitFont = { ...vfont, color: labelColor(gauge), outline: undefined, shadow: undefined };
  const room = rect.w - 2 * padX;
  const measure = (s: number) => {
    const g = measureValueText(ctx, grade, vfont, s) + (grade === '--' ? 0 : textWidth(ctx, ' %', unitFont, 0.45 * s));
    const t = toTop ? textWidth(ctx, toTop, lfont, 0.5 * s) : 0;
    return { g, t };
  };
  let s = size;
  let m = measure(s);
  const gapPx = 0.3 * s;
  if (m.g + m.t + gapPx > room && m.g + m.t > 0) {
    s = Math.max(1, (s * room) / (m.g + m.t + gapPx));
    m = measure(s);
  }
  const base = headY + 0.36 * s;
  drawValueText(ctx, grade, rect.x + padX, base, vfont, s, { align: 'left', baseline: 'alphabetic' });
  if (grade !== '--') {
    drawStyledText(ctx, ' %', rect.x + padX + measureValueText(ctx, grade, vfont, s), base, unitFont, 0.45 * s, { baseline: 'alphabetic' });
  }
  if (toTop) {
    const left = Math.max(1, room - m.g - gapPx);
    drawStyledText(ctx, toTop, rect.x + rect.w - padX, headY, lfont, 0.5 * s, { align: 'right', baseline: 'middle', maxWidth: left });
  }
}

export function drawClimbProfile(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const rect = gaugeRect(gauge, env);
  if (!(rect.w > 0 && rect.h > 0)) return;
  drawBackground(ctx, gauge, rect);
  const layout = graphLayout(gauge, env, rect, 0.05);
  const { plot } = layout;
  const base = plot.y + plot.h;
  const trackFill = gauge.style?.bar?.track;
  const trackColor = trackFill?.type === 'solid' && typeof trackFill.color === 'string' ? trackFill.color : FAINT_TRACK;
  const view = env.viewFor(gauge);
  const data = view ? climbData(view.track) : null;
  const imperial = isImperial(gauge, env);
  if (!view || !data) {
    ctx.save();
    ctx.strokeStyle = trackColor;
    ctx.lineWidth = env.px;
    ctx.beginPath();
    ctx.moveTo(plot.x, plot.y + plot.h / 2);
    ctx.lineTo(plot.x + plot.w, plot.y + plot.h / 2);
    ctx.stroke();
    ctx.restore();
    drawClimbHeader(ctx, gauge, rect, layout.padX, layout.headY, layout.valuePx, '--', '');
    return;
  }
  const tt = view.toTrackTime(env.t);
  const w = climbWindow(data, tt, gauge.value?.lookaheadM);
  let lo = Math.min(interpolateAt(data.xs, data.eles, w.start), interpolateAt(data.xs, data.eles, w.end));
  let hi = Math.max(interpolateAt(data.xs, data.eles, w.start), interpolateAt(data.xs, data.eles, w.end));
  for (let i = firstIndexAbove(data.xs, w.start); i < data.xs.length && data.xs[i] < w.end; i++) {
    lo = Math.min(lo, data.eles[i]);
    hi = Math.max(hi, data.eles[i]);
  }
  const span = Math.max(30, hi - lo);
  const bottom = lo - 0.05 * span;
  const top = lo + 1.15 * span;
  const X = (x: number) => plot.x + ((x - w.start) / (w.end - w.start)) * plot.w;
  const Y = (e: number) => base - ((e - bottom) / (top - bottom)) * plot.h;
  const nowX = X(w.x0);

  ctx.save();
  ctx.beginPath();
  ctx.rect(rect.x, rect.y, rect.w, rect.h);
  ctx.clip();
  const firstBand = Math.floor(w.start / w.band) * w.band;
  for (let a = firstBand; a < w.end; a += w.band) {
    const b = a + w.band;
    const grade = bandGrade(data, a, b);
    const color = gradeColor(grade, trackColor);
    const coloured = color !== trackColor;
    const pieces: [number, number][] = a < w.x0 && w.x0 < b ? [[a, w.x0], [w.x0, b]] : [[a, b]];
    for (const [p, q] of pieces) {
      const from = Math.max(p, w.start);
      const to = Math.min(q, w.end);
      if (!(to > from)) continue;
      ctx.globalAlpha = (to <= w.x0 ? 0.4 : 1) * (coloured ? 0.85 : 1);
      ctx.fillStyle = color;
      profilePath(ctx, data, from, to, X, Y, base);
      ctx.fill();
    }
  }
  ctx.globalAlpha = 1;
  const valueColor = valueFont(gauge).color;
  ctx.strokeStyle = valueColor;
  ctx.lineWidth = Math.max(1, pathWidth(gauge)) * env.px;
  ctx.lineJoin = 'round';
  // Unlike the other graphs the past is dimmed here: what matters is ahead.
  ctx.save();
  ctx.beginPath();
  ctx.rect(rect.x, rect.y, Math.max(0, nowX - rect.x), rect.h);
  ctx.clip();
  ctx.globalAlpha = 0.4;
  profilePath(ctx, data, w.start, w.end, X, Y, null);
  ctx.stroke();
  ctx.restore();
  ctx.save();
  ctx.beginPath();
  ctx.rect(nowX, rect.y, Math.max(0, rect.x + rect.w - nowX), rect.h);
  ctx.clip();
  profilePath(ctx, data, w.start, w.end, X, Y, null);
  ctx.stroke();
  ctx.restore();

  ctx.globalAlpha = 0.6;
  ctx.lineWidth = env.px;
  ctx.beginPath();
  ctx.moveTo(nowX, plot.y);
  ctx.lineTo(nowX, base);
  ctx.stroke();
  ctx.globalAlpha = 1;
  const eleNow = interpolateAt(data.xs, data.eles, w.x0);
  drawDot(ctx, nowX, Y(eleNow), Math.max(2.5 * env.px, 0.03 * rect.h), pathColor(gauge), valueColor, env.px);
  ctx.restore();

  const grade = formatGrade(gradeNow(data, w.x0, env, gauge));
  const margin = data.byDistance ? 10 : 1;
  const next = data.summits.find((s) => data.xs[s] > w.x0 + margin);
  let toTop = '';
  if (next !== undefined) {
    const height = heightText(data.eles[next] - eleNow, imperial);
    toTop = data.byDistance ? `to top: ${summitDistanceText(data.xs[next] - w.x0, imperial)} · ${height}` : `to top: ${height}`;
  }
  drawClimbHeader(ctx, gauge, rect, layout.padX, layout.headY, layout.valuePx, grade, toTop);
}
