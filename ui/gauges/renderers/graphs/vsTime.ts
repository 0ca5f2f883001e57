// A channel over the whole used part of the recording, by time or by
// distance, with a moving dot; the line is built once per track and layout.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D, Rect } from '../../draw/context';
import { normalize } from '../../draw/layout';
import { drawBackground, fillPaint } from '../../draw/shapes';
import { channelSeries } from '../../../telemetry/series';
import type { Track } from '../../../telemetry/track';
import { sampleIndexAt } from '../../../telemetry/valueAt';
import { gaugeRange, gaugeRect } from '../../render/gaugeValue';
import type { RenderEnv, SourceView } from '../../render/renderEnv';
import { valueFont } from '../common';
import { distanceAxis, distanceAxisAt } from './distanceAxis';
import {
  areaGradient, drawDot, drawGraphHeader, drawSplitAtNow, drawZeroLine, graphLayout, readOptions,
} from './graphHelpers';
import { pathColor, pathWidth } from './pathColors';
import { TraceBuilder } from './traceBuilder';

export type GraphAxis = 'time' | 'distance';

interface CachedTrace {
  key: string;
  trace: TraceBuilder;
  ctx: Ctx2D | null;
  stroke: string | CanvasGradient;
  area: string | CanvasGradient;
}

const TRACES_PER_TRACK = 8;
const traces = new WeakMap<Track, CachedTrace[]>();

const n2 = (v: number) => (Number.isFinite(v) ? v.toFixed(2) : String(v));

export interface GraphDomain {
  t0: number;
  t1: number;
  i0: number;
  i1: number;
  start: number;
  length: number;
}

// The used part of the video in track time, and on the distance axis the
// distance travelled at its ends.
export function graphDomain(view: SourceView, env: RenderEnv, axis: GraphAxis): GraphDomain {
  const samples = view.track.samples;
  const first = samples[0].t;
  const last = samples[samples.length - 1].t;
  const t0 = typeof env.inPoint === 'number' ? view.toTrackTime(env.inPoint) : first;
  const t1 = typeof env.outPoint === 'number' ? view.toTrackTime(env.outPoint) : last;
  const i0 = sampleIndexAt(samples, t0);
  const i1 = sampleIndexAt(samples, t1);
  if (axis === 'time') return { t0, t1, i0, i1, start: t0, length: t1 - t0 };
  const d = distanceAxis(view.track);
  const a = Number.isNaN(d[i0]) ? 0 : d[i0];
  const b = Number.isNaN(d[i1]) ? 1 : d[i1];
  return { t0, t1, i0, i1, start: a, length: b - a };
}

function lookupTrace(track: Track, key: string, build: () => TraceBuilder): CachedTrace {
  let list = traces.get(track);
  if (!list) traces.set(track, (list = []));
  const found = list.find((c) => c.key === key);
  if (found) return found;
  const entry: CachedTrace = { key, trace: build(), ctx: null, stroke: '', area: '' };
  if (list.length >= TRACES_PER_TRACK) list.shift();
  list.push(entry);
  return entry;
}

export function graphTraceCount(track: Track): number {
  return traces.get(track)?.length ?? 0;
}

export function buildGraphTrace(
  track: Track, field: string, axis: GraphAxis, plot: Rect, domain: GraphDomain, range: { min: number; max: number },
  smooth: boolean,
): TraceBuilder {
  const samples = track.samples;
  const values = channelSeries(track, field);
  const xs = axis === 'distance' ? distanceAxis(track) : null;
  let lo = 0;
  while (lo < samples.length && samples[lo].t < domain.t0) lo++;
  let hi = samples.length - 1;
  while (hi >= 0 && samples[hi].t > domain.t1) hi--;
  const count = Math.max(0, hi - lo + 1);
  const k = Math.max(1, Math.floor(count / Math.max(1, plot.w)));
  const trace = new TraceBuilder(plot.y + plot.h);
  const length = domain.length > 0 ? domain.length : 1;
  for (let i = lo; i <= hi; i += k) {
    let v = values[i];
    if (smooth && !Number.isNaN(v)) {
      const a = i - k >= 0 && !Number.isNaN(values[i - k]) ? values[i - k] : v;
      const b = i + k < values.length && !Number.isNaN(values[i + k]) ? values[i + k] : v;
      v = (a + v + b) / 3;
    }
    const axisValue = xs ? xs[i] : samples[i].t;
    if (Number.isNaN(v) || Number.isNaN(axisValue)) {
      trace.gap();
      continue;
    }
    const x = plot.x + ((axisValue - domain.start) / length) * plot.w;
    const y = plot.y + (1 - normalize(v, range.min, range.max)) * plot.h;
    trace.add(x, y);
  }
  trace.gap();
  return trace;
}

function fillColor(gauge: Gauge): string {
  return pathColor(gauge);
}

function drawGraph(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, axis: GraphAxis): void {
  const rect = gaugeRect(gauge, env);
  if (!(rect.w > 0 && rect.h > 0)) return;
  drawBackground(ctx, gauge, rect);
  const layout = graphLayout(gauge, env, rect);
  const view = env.viewFor(gauge);
  const field = gauge.value?.field ?? '';
  if (!view || view.track.samples.length < 2) {
    drawGraphHeader(ctx, gauge, env, rect, layout);
    return;
  }
  const track = view.track;
  const { plot } = layout;
  const range = gaugeRange(gauge, env);
  const zeroY = range.min < 0 && 0 < range.max ? plot.y + (1 - normalize(0, range.min, range.max)) * plot.h : null;
  const domain = graphDomain(view, env, axis);
  const smooth = gauge.style?.path?.smooth === true;
  const key = [axis, field, n2(range.min), n2(range.max), n2(plot.x), n2(plot.y), n2(plot.w), n2(plot.h),
    n2(domain.start), n2(domain.length), n2(domain.t0), n2(domain.t1), JSON.stringify(gauge.style?.path?.fill ?? null),
    smooth ? 1 : 0].join('|');
  const cached = lookupTrace(track, key, () => buildGraphTrace(track, field, axis, plot, domain, range, smooth));
  if (cached.ctx !== ctx) {
    cached.ctx = ctx;
    cached.stroke = fillPaint(ctx, gauge.style?.path?.fill, plot.x, plot.y, plot.w, plot.h);
    if (cached.stroke === 'rgba(0,0,0,0)') cached.stroke = valueFont(gauge).color;
    cached.area = areaGradient(ctx, fillColor(gauge), plot.y, plot.h, zeroY);
  }

  const { smoothing, interpolate } = readOptions(gauge);
  const tt = view.toTrackTime(env.t);
  const nowAxis = axis === 'time' ? tt : distanceAxisAt(track, tt);
  const length = domain.length > 0 ? domain.length : 1;
  const nowX = Number.isFinite(nowAxis) ? plot.x + ((nowAxis - domain.start) / length) * plot.w : null;

  ctx.save();
  ctx.beginPath();
  ctx.rect(rect.x, rect.y, rect.w, rect.h);
  ctx.clip();
  if (zeroY !== null) drawZeroLine(ctx, gauge, env, plot.x, plot.w, zeroY);
  ctx.lineWidth = Math.max(1, pathWidth(gauge)) * env.px;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  drawSplitAtNow(ctx, rect, nowX ?? rect.x + rect.w, 0.38, () => {
    ctx.fillStyle = cached.area;
    ctx.fill(cached.trace.area);
    ctx.strokeStyle = cached.stroke;
    ctx.stroke(cached.trace.path);
  });
  const current = view.value(field, env.t, smoothing, interpolate);
  if (current !== null && nowX !== null) {
    const y = cached.trace.yAt(nowX);
    if (y !== null) {
      drawDot(ctx, nowX, y, Math.max(2.5 * env.px, 0.025 * rect.h), pathColor(gauge), valueFont(gauge).color, env.px);
    }
  }
  ctx.restore();
  drawGraphHeader(ctx, gauge, env, rect, layout);
}

export function drawVsTime(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  drawGraph(ctx, gauge, env, 'time');
}

export function drawVsDistance(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  drawGraph(ctx, gauge, env, 'distance');
}
