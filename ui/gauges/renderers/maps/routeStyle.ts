// Route colours, the colouring series, line width and the map's shape.
import type { Gauge } from '../../../app/store/projectModel';
import { parseColor } from '../../draw/colors';
import type { Ctx2D, Rect } from '../../draw/context';
import { roundRectPath } from '../../draw/shapes';
import { channelStats } from '../../../telemetry/stats';
import { channelSeries } from '../../../telemetry/series';
import type { Track } from '../../../telemetry/track';
import { pathColor } from '../graphs/pathColors';

export const ROUTE_CASING = 'rgba(0,0,0,0.6)';
export const DEFAULT_RAMP: readonly string[] = ['#4cc38a', '#d6a243', '#e5534b'];

export interface RouteColors {
  ramp: readonly string[];
  solid: string;
  useRamp: boolean;
}

export function routeColors(gauge: Gauge): RouteColors {
  const fill = gauge.style?.path?.fill;
  const stops = fill?.type === 'gradient' && Array.isArray(fill.gradient?.stops)
    ? [...fill.gradient.stops].filter((s) => typeof s?.color === 'string').sort((a, b) => (a.offset ?? 0) - (b.offset ?? 0)).map((s) => s.color)
    : [];
  const ramp = stops.length > 0 ? stops : DEFAULT_RAMP;
  const solid = fill?.type === 'solid' && typeof fill.color === 'string' ? fill.color : ramp[0];
  const field = gauge.value?.gradientField ?? 'none';
  return { ramp, solid, useRamp: field !== 'none' || fill?.type === 'gradient' };
}

const colorSeries = new WeakMap<Track, Map<string, Float64Array | null>>();

// Per sample, where it sits on the ramp (NaN where unknown); null when the
// route is drawn in one colour. Kept per track: every frame asks for it.
export function routeColorSeries(gauge: Gauge, track: Track): Float64Array | null {
  const key = colorSeriesKey(gauge);
  let perTrack = colorSeries.get(track);
  if (!perTrack) colorSeries.set(track, (perTrack = new Map()));
  if (perTrack.has(key)) return perTrack.get(key)!;
  const series = buildColorSeries(gauge, track);
  perTrack.set(key, series);
  return series;
}

function buildColorSeries(gauge: Gauge, track: Track): Float64Array | null {
  const field = gauge.value?.gradientField ?? 'none';
  const n = track.samples.length;
  if (field === 'speed' || field === 'ele') {
    const values = channelSeries(track, field);
    const stats = channelStats(track, field);
    if (!stats) return new Float64Array(n).fill(NaN);
    let lo = stats.p5;
    let hi = stats.p95;
    if (!(hi > lo)) {
      lo = stats.min;
      hi = stats.max;
    }
    const least = field === 'speed' ? 1 : 10;
    if (!(hi - lo >= least)) {
      const mid = Number.isFinite(lo + hi) ? (lo + hi) / 2 : 0;
      lo = mid - least / 2;
      hi = mid + least / 2;
    }
    return Float64Array.from(values, (v) => (Number.isNaN(v) ? NaN : Math.max(0, Math.min(1, (v - lo) / (hi - lo)))));
  }
  if (gauge.style?.path?.fill?.type === 'gradient') return Float64Array.from({ length: n }, (_, i) => (n > 1 ? i / (n - 1) : 0));
  return null;
}

export function colorSeriesKey(gauge: Gauge): string {
  const field = gauge.value?.gradientField ?? 'none';
  return field !== 'none' ? field : gauge.style?.path?.fill?.type === 'gradient' ? 'progress' : 'none';
}

// The track colour's own alpha is replaced: the usual faint track fill would
// leave the untravelled route invisible under its casing.
export function routeTrackColor(gauge: Gauge): string {
  const track = gauge.style?.bar?.track;
  const c = parseColor(track?.type === 'solid' && typeof track.color === 'string' ? track.color : '#ffffff') ?? [255, 255, 255, 1];
  return `rgba(${c[0]}, ${c[1]}, ${c[2]}, 0.35)`;
}

export function markerColor(gauge: Gauge): string {
  const field = gauge.value?.gradientField ?? 'none';
  return field !== 'none' && gauge.style?.path?.markerColor ? gauge.style.path.markerColor : pathColor(gauge);
}

export function routeLineWidth(gauge: Gauge, rect: Rect, scale: number): number {
  const w = gauge.style?.path?.width;
  return Math.max(scale, ((typeof w === 'number' && Number.isFinite(w) ? w : 3) * Math.min(rect.w, rect.h)) / 150);
}

export function mapShapePath(ctx: Ctx2D, gauge: Gauge, rect: Rect): void {
  const m = Math.min(rect.w, rect.h);
  const shape = gauge.style?.mapShape;
  if (shape === 'circle') {
    ctx.beginPath();
    ctx.arc(rect.x + rect.w / 2, rect.y + rect.h / 2, Math.max(0, m / 2), 0, Math.PI * 2);
  } else if (shape === 'rect') {
    ctx.beginPath();
    ctx.rect(rect.x, rect.y, rect.w, rect.h);
  } else {
    const c = gauge.style?.cornerRadius;
    roundRectPath(ctx, rect.x, rect.y, rect.w, rect.h, Math.min(((typeof c === 'number' && Number.isFinite(c) ? c : 0) * m) / 2, m / 2));
  }
}

export function mapCornerRadius(gauge: Gauge, rect: Rect): number {
  const m = Math.min(rect.w, rect.h);
  if (gauge.style?.mapShape === 'circle') return m / 2;
  if (gauge.style?.mapShape === 'rect') return 0;
  const c = gauge.style?.cornerRadius;
  return Math.min(((typeof c === 'number' && Number.isFinite(c) ? c : 0) * m) / 2, m / 2);
}
