// A rolling window ending now, zooming itself onto the values it shows.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D } from '../../draw/context';
import { normalize } from '../../draw/layout';
import { drawBackground, fillPaint } from '../../draw/shapes';
import { channelSeries } from '../../../telemetry/series';
import { sampleIndexAt } from '../../../telemetry/valueAt';
import { gaugeRange, gaugeRect } from '../../render/gaugeValue';
import type { RenderEnv } from '../../render/renderEnv';
import { valueFont } from '../common';
import { paintCache } from '../dialHelpers';
import { areaGradient, drawDot, drawGraphHeader, drawZeroLine, graphLayout, readOptions } from './graphHelpers';
import { pathColor, pathWidth } from './pathColors';
import { TraceBuilder } from './traceBuilder';

export function scopeWindow(field: string): number {
  if (field.startsWith('accel') || field.startsWith('gyro') || field === 'gforce') return 5;
  if (field === 'hr' || field === 'power') return 30;
  return 15;
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

// The vertical scale of the window's values against the gauge's range.
export function scopeScale(
  values: readonly number[], range: { min: number; max: number }, own: { min?: number; max?: number },
): { min: number; max: number } {
  if (finite(own.min) && finite(own.max) && own.max !== own.min) {
    return { min: Math.min(own.min, own.max), max: Math.max(own.min, own.max) };
  }
  const span = range.max - range.min;
  let lo = Infinity;
  let hi = -Infinity;
  for (const v of values) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  if (!(hi >= lo)) return { min: range.min, max: range.max };
  if (range.min < 0 && 0 < range.max) {
    let m = Math.max(Math.abs(lo), Math.abs(hi)) * 1.1;
    m = Math.max(m, 0.05 * span);
    if (!(m > 0)) m = 0.05 * span || 1;
    return { min: -m, max: m };
  }
  const mid = (lo + hi) / 2;
  const half = 0.6 * Math.max(hi - lo, 0.1 * span) || 0.5;
  let min = mid - half;
  let max = mid + half;
  if (range.min >= 0 && min < 0) {
    max -= min;
    min = 0;
  }
  return { min, max };
}

export function drawScope(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const rect = gaugeRect(gauge, env);
  if (!(rect.w > 0 && rect.h > 0)) return;
  drawBackground(ctx, gauge, rect);
  const layout = graphLayout(gauge, env, rect);
  const view = env.viewFor(gauge);
  if (!view || view.track.samples.length < 2) {
    drawGraphHeader(ctx, gauge, env, rect, layout);
    return;
  }
  const { plot } = layout;
  const field = gauge.value?.field ?? '';
  const window = scopeWindow(field);
  const track = view.track;
  const samples = track.samples;
  const series = channelSeries(track, field);
  const now = view.toTrackTime(env.t);
  const start = now - window;
  const i0 = sampleIndexAt(samples, start);
  const i1 = sampleIndexAt(samples, now);
  const { smoothing, interpolate } = readOptions(gauge);
  const current = view.value(field, env.t, smoothing, interpolate);

  const values: number[] = [];
  for (let i = i0; i <= i1; i++) if (!Number.isNaN(series[i]) && samples[i].t <= now) values.push(series[i]);
  if (current !== null) values.push(current);
  const range = gaugeRange(gauge, env);
  const scale = scopeScale(values, range, gauge.value ?? {});
  const yOf = (v: number) => plot.y + (1 - normalize(v, scale.min, scale.max)) * plot.h;
  const spansZero = range.min < 0 && 0 < range.max;
  const zeroY = spansZero ? yOf(0) : null;

  const trace = new TraceBuilder(plot.y + plot.h);
  for (let i = i0; i <= i1; i++) {
    const s = samples[i];
    if (s.t > now) break;
    const v = series[i];
    if (Number.isNaN(v)) {
      trace.gap();
      continue;
    }
    trace.add(plot.x + ((s.t - start) / window) * plot.w, yOf(v));
  }
  const right = plot.x + plot.w;
  if (current !== null) trace.add(right, yOf(current));
  trace.gap();

  ctx.save();
  ctx.beginPath();
  ctx.rect(plot.x, rect.y, plot.w, rect.h);
  ctx.clip();
  if (zeroY !== null) drawZeroLine(ctx, gauge, env, plot.x, plot.w, zeroY);
  const color = pathColor(gauge);
  ctx.fillStyle = paintCache(ctx, `scope|${color}|${plot.y}|${plot.h}|${zeroY}`, () => areaGradient(ctx, color, plot.y, plot.h, zeroY));
  ctx.fill(trace.area);
  const stroke = fillPaint(ctx, gauge.style?.path?.fill, plot.x, plot.y, plot.w, plot.h);
  ctx.strokeStyle = stroke === 'rgba(0,0,0,0)' ? valueFont(gauge).color : stroke;
  ctx.lineWidth = Math.max(1, pathWidth(gauge)) * env.px;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  ctx.stroke(trace.path);
  ctx.restore();
  if (current !== null) drawDot(ctx, right, yOf(current), 0.025 * rect.h, color, valueFont(gauge).color, env.px);
  drawGraphHeader(ctx, gauge, env, rect, layout);
}
