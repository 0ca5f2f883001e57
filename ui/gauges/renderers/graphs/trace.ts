// A smooth ten-second trace with a glowing head. Values sit on a fixed time
// grid counted from video time 0, so consecutive frames reuse the same
// samples and the line does not shimmer while playing.
import type { Gauge } from '../../../app/store/projectModel';
import { parseColor, withAlpha } from '../../draw/colors';
import type { Ctx2D } from '../../draw/context';
import { niceStep } from '../../draw/layout';
import { drawBackground } from '../../draw/shapes';
import { drawStyledText, ellipsize, fitTextSize } from '../../draw/text';
import { gaugeRange, gaugeRect, gaugeValue } from '../../render/gaugeValue';
import type { RenderEnv, SourceView } from '../../render/renderEnv';
import { clamp, labelFont, labelSize, titleText, valueSize } from '../common';
import { accentColor, drawCompactReadout, paintCache, splitDegreeUnit } from '../dialHelpers';
import { readOptions } from './graphHelpers';
import { pathWidth } from './pathColors';

const WINDOW_S = 10;
const GAUGES_PER_VIEW = 64;

interface GridCache {
  key: string;
  first: number;
  values: (number | null)[];
}

const grids = new WeakMap<SourceView, Map<string, GridCache>>();

// The values at the n − 1 grid points ending at or before now; only the
// grid points not seen before are read.
export function traceGrid(view: SourceView, gauge: Gauge, t: number, n: number): { first: number; step: number; values: (number | null)[]; computed: number } {
  const step = WINDOW_S / (n - 1);
  const { smoothing, interpolate } = readOptions(gauge);
  const field = gauge.value?.field ?? '';
  const key = `${field}|${smoothing}|${interpolate}|${n}`;
  const last = Math.floor(t / step + 1e-9);
  const first = last - (n - 2);
  let perView = grids.get(view);
  if (!perView) grids.set(view, (perView = new Map()));
  let cache = perView.get(gauge.id);
  const reusable = cache && cache.key === key && first >= cache.first && first <= cache.first + cache.values.length;
  if (!reusable) {
    cache = { key, first, values: [] };
    perView.delete(gauge.id);
    if (perView.size >= GAUGES_PER_VIEW) perView.delete(perView.keys().next().value as string);
    perView.set(gauge.id, cache);
  }
  const c = cache!;
  if (first > c.first) {
    c.values.splice(0, first - c.first);
    c.first = first;
  }
  if (c.first + c.values.length - 1 > last) c.values.length = Math.max(0, last - c.first + 1);
  let computed = 0;
  for (let k = c.first + c.values.length; k <= last; k++) {
    c.values.push(view.value(field, Math.max(0, k * step), smoothing, interpolate));
    computed++;
  }
  return { first: c.first, step, values: c.values.slice(0, n - 1), computed };
}

// The vertical scale: symmetric nice bounds across zero, else the window's
// span rounded outward.
export function traceScale(lo: number, hi: number, range: { min: number; max: number }): { min: number; max: number } {
  const minSpan = 0.1 * (range.max - range.min);
  if (range.min < 0 && 0 < range.max) {
    const m = Math.max(Math.abs(lo), Math.abs(hi), minSpan / 2);
    const step = niceStep(2 * m, 4);
    const M = Math.ceil(m / step - 1e-9) * step || step;
    return { min: -M, max: M };
  }
  let a = lo;
  let b = hi;
  if (b - a < minSpan) {
    const mid = (a + b) / 2;
    a = mid - minSpan / 2;
    b = mid + minSpan / 2;
  }
  const step = niceStep(b - a, 4);
  let min = Math.floor(a / step + 1e-9) * step;
  const max = Math.ceil(b / step - 1e-9) * step;
  if (range.min >= 0 && min < 0) min = 0;
  return max > min ? { min, max } : { min, max: min + step };
}

export function drawTrace(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const px = env.px;
  const pad = 0.04 * r.w;
  const labelPx = Math.max(9 * px, labelSize(gauge) * r.h);
  const valuePx = (1.6 * labelPx * valueSize(gauge)) / 0.42;
  const title = titleText(gauge);
  const titleY = r.y + 0.06 * r.h + 0.7 * labelPx;
  const inner = Math.max(1, r.w - 2 * pad);
  if (title) {
    const font = labelFont(gauge);
    const size = fitTextSize(ctx, title, font, labelPx, inner);
    drawStyledText(ctx, ellipsize(ctx, title, font, size, inner), r.x + pad, titleY, font, size, { baseline: 'middle', maxWidth: inner });
  }
  const reading = gaugeValue(gauge, env);
  const split = splitDegreeUnit(gauge, reading.text, reading.unitLabel);
  const readoutY = title ? titleY + 0.7 * labelPx + 0.3 * labelPx + 0.5 * valuePx : r.y + 0.06 * r.h + 0.5 * valuePx;
  drawCompactReadout(ctx, gauge, split.text, split.unit, r.x + pad, readoutY, valuePx, inner, 'left', reading.motion);

  const view = env.viewFor(gauge);
  if (!view || view.track.samples.length < 2) return;
  const a = Math.max(2.5 * px, 0.035 * r.h);
  const side = Math.max(pad, a);
  const plotX = r.x + side;
  const plotW = Math.max(1, r.w - 2 * side);
  const top = readoutY + 0.5 * valuePx + 0.05 * r.h + a;
  const bottom = r.y + r.h - Math.max(0.08 * r.h, a + 2 * px);
  if (!(bottom > top)) return;

  const n = clamp(Math.round(plotW), 48, 140);
  const grid = traceGrid(view, gauge, env.t, n);
  const { smoothing, interpolate } = readOptions(gauge);
  const now = view.value(gauge.value?.field ?? '', env.t, smoothing, interpolate);
  const start = env.t - WINDOW_S;
  const pts: { x: number; v: number }[] = [];
  grid.values.forEach((v, i) => {
    const time = (grid.first + i) * grid.step;
    if (v !== null && time >= start - 1e-9) pts.push({ x: plotX + ((time - start) / WINDOW_S) * plotW, v });
  });
  if (now !== null) pts.push({ x: plotX + plotW, v: now });
  if (pts.length < 2) return;
  const smoothed = pts.map((p, i) => (i === 0 || i === pts.length - 1 ? p.v : (pts[i - 1].v + 2 * p.v + pts[i + 1].v) / 4));

  let lo = Infinity;
  let hi = -Infinity;
  for (const v of smoothed) {
    lo = Math.min(lo, v);
    hi = Math.max(hi, v);
  }
  const range = gaugeRange(gauge, env);
  const scale = traceScale(lo, hi, range);
  const yOf = (v: number) => bottom - ((v - scale.min) / (scale.max - scale.min)) * (bottom - top);
  const xs = pts.map((p) => p.x);
  const ys = smoothed.map(yOf);
  const spansZero = range.min < 0 && 0 < range.max;
  const baseY = spansZero ? yOf(0) : bottom;

  const curve = (c: Ctx2D) => {
    c.moveTo(xs[0], ys[0]);
    for (let i = 1; i < xs.length - 1; i++) c.quadraticCurveTo(xs[i], ys[i], (xs[i] + xs[i + 1]) / 2, (ys[i] + ys[i + 1]) / 2);
    c.lineTo(xs[xs.length - 1], ys[ys.length - 1]);
  };
  const accent = parseColor(accentColor(gauge)) ? accentColor(gauge) : '#ff7e33';
  ctx.save();
  ctx.beginPath();
  curve(ctx);
  ctx.lineTo(xs[xs.length - 1], baseY);
  ctx.lineTo(xs[0], baseY);
  ctx.closePath();
  ctx.fillStyle = paintCache(ctx, `trace|${accent}|${top}|${bottom}|${baseY}`, () => {
    const g = ctx.createLinearGradient(0, top, 0, bottom);
    const f = clamp((baseY - top) / Math.max(1e-6, bottom - top), 0, 1);
    g.addColorStop(0, withAlpha(accent, 0.35));
    g.addColorStop(f, withAlpha(accent, 0));
    g.addColorStop(1, withAlpha(accent, f < 1 ? 0.35 : 0));
    return g;
  });
  ctx.fill();
  if (spansZero) {
    ctx.strokeStyle = 'rgba(255,255,255,0.18)';
    ctx.lineWidth = px;
    ctx.beginPath();
    ctx.moveTo(plotX, baseY);
    ctx.lineTo(plotX + plotW, baseY);
    ctx.stroke();
  }
  ctx.beginPath();
  curve(ctx);
  ctx.strokeStyle = accent;
  ctx.lineWidth = Math.max(1.5, pathWidth(gauge)) * px;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(xs[xs.length - 1], ys[ys.length - 1], a, 0, Math.PI * 2);
  ctx.fillStyle = accent;
  ctx.shadowColor = accent;
  ctx.shadowBlur = 0.06 * r.h;
  ctx.fill();
  ctx.restore();
}
