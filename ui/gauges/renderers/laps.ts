// Lap timing gauges: the running lap, the delta to the best lap, the list
// of completed laps.
import type { Gauge } from '../../app/store/projectModel';
import { gaugeKindDef } from '../catalogue/gaugeKinds';
import type { Ctx2D } from '../draw/context';
import type { FontStyle } from '../draw/fonts';
import { scalePx } from '../draw/scale';
import { drawBackground, roundRectPath } from '../draw/shapes';
import { drawStyledText, ellipsize, fitTextSize, textWidth } from '../draw/text';
import { drawValueText, fitValueSize } from '../draw/valueText';
import { deltaColor, formatDelta, formatLapTime } from '../../telemetry/format';
import { type LapState, lapLabel, lapStateAt } from '../../telemetry/laps';
import { gaugeRange, gaugeRect, gaugeValue } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { labelFont, labelSize, num, solidColor, titleText, unitShown, valueFont, valueSize } from './common';

export const DIM = 'rgba(255,255,255,0.45)';
export const GRADIENT_BEST_COLOR = '#c084fc';

export function lapStateFor(gauge: Gauge, env: RenderEnv): LapState | null {
  const view = env.viewFor(gauge);
  if (!view || !Array.isArray(view.track.laps) || view.track.laps.length === 0) return null;
  const t = view.toTrackTime(env.t);
  return Number.isFinite(t) ? lapStateAt(view.track, t) : null;
}

const decimalsOf = (gauge: Gauge) => Math.trunc(num(gauge.value?.decimals, 3));
const colored = (font: FontStyle, color: string): FontStyle => ({ ...font, color });

function fitted(ctx: Ctx2D, text: string, font: FontStyle, px: number, maxWidth: number): { text: string; px: number } {
  const size = fitTextSize(ctx, text, font, px, maxWidth);
  return { text: ellipsize(ctx, text, font, size, maxWidth), px: size };
}

export function drawLapTimer(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const state = lapStateFor(gauge, env);
  const decimals = decimalsOf(gauge);
  const pad = 0.05 * r.w;
  const m = Math.max(1, r.w - 2 * pad);
  const label = labelFont(gauge);
  const labelPx = Math.max(scalePx(8), labelSize(gauge) * r.h);
  const title = titleText(gauge);
  const kindLabel = gaugeKindDef(gauge.kind).label.toUpperCase();
  const name = state ? lapLabel(state.current) : 'NO LAPS';
  const top = title && title !== kindLabel ? `${title} · ${name}` : name;
  const left = fitted(ctx, top, label, labelPx, m / 2);
  drawStyledText(ctx, left.text, r.x + pad, r.y + 0.2 * r.h, label, left.px, { baseline: 'middle', maxWidth: m / 2 });
  if (state?.best) {
    const best = fitted(ctx, `BEST ${formatLapTime(state.best.duration, decimals)}`, label, labelPx, m / 2);
    drawStyledText(ctx, best.text, r.x + r.w - pad, r.y + 0.2 * r.h, label, best.px, { align: 'right', baseline: 'middle', maxWidth: m / 2 });
  }
  const running = formatLapTime(state?.lapTime ?? NaN, decimals);
  const font = state ? valueFont(gauge) : colored(valueFont(gauge), DIM);
  const px = fitValueSize(ctx, running, font, r.h * valueSize(gauge), m);
  drawValueText(ctx, running, r.x + pad, r.y + 0.54 * r.h, font, px, { align: 'left', baseline: 'middle' });
  const lastText = state?.last ? `LAST ${formatLapTime(state.last.duration, decimals)}` : 'LAST -:--';
  const last = fitted(ctx, lastText, label, labelPx, m);
  drawStyledText(ctx, last.text, r.x + pad, r.y + 0.86 * r.h, label, last.px, { baseline: 'middle', maxWidth: m });
}

export function drawLapDelta(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const asDelta: Gauge = { ...gauge, value: { ...gauge.value, field: 'deltaToBest', unit: 's' } };
  const reading = gaugeValue(asDelta, env);
  const delta = reading.base;
  const decimals = Math.trunc(num(gauge.value?.decimals, 2));
  const color = deltaColor(delta, decimals);
  const pad = 0.05 * r.w;
  const inner = Math.max(1, r.w - 2 * pad);
  const label = labelFont(gauge);
  const labelPx = Math.max(scalePx(8), labelSize(gauge) * r.h);
  const title = titleText(gauge);
  if (title) {
    const t = fitted(ctx, title, label, labelPx, inner);
    drawStyledText(ctx, t.text, r.x + r.w / 2, r.y + 0.18 * r.h, label, t.px, { align: 'center', baseline: 'middle', maxWidth: inner });
  }
  const thickness = num(gauge.style?.bar?.thickness, 0.25);
  const withBar = thickness > 0;
  let text = '--';
  if (delta !== null) text = formatDelta(delta, decimals) + (unitShown(gauge) ? ' s' : '');
  const font = colored(valueFont(gauge), delta === null ? DIM : (color ?? valueFont(gauge).color));
  const px = fitValueSize(ctx, text, font, r.h * valueSize(gauge), inner);
  const y = withBar ? (title ? 0.5 : 0.42) : title ? 0.58 : 0.5;
  drawValueText(ctx, text, r.x + r.w / 2, r.y + y * r.h, font, px, { align: 'center', baseline: 'middle' });
  if (!withBar) return;
  const range = gaugeRange(asDelta, env);
  const full = Math.max(Math.abs(range.min), Math.abs(range.max), 1e-6);
  const bh = Math.max(scalePx(3), 0.5 * r.h * thickness);
  const by = r.y + r.h - 0.1 * r.h - bh;
  const bx = r.x + pad;
  const rad = num(gauge.style?.bar?.cornerRadius, 1) * bh * 0.5;
  const track = solidColor(gauge.style?.bar?.track) ?? 'rgba(255,255,255,0.18)';
  ctx.save();
  roundRectPath(ctx, bx, by, inner, bh, rad);
  ctx.fillStyle = track;
  ctx.fill();
  const c = bx + inner / 2;
  if (delta !== null && color) {
    const half = (inner / 2) * Math.min(1, Math.abs(delta) / full);
    roundRectPath(ctx, delta > 0 ? c : c - half, by, half, bh, rad);
    ctx.fillStyle = color;
    ctx.fill();
  }
  const e = env.px;
  ctx.fillStyle = 'rgba(255,255,255,0.6)';
  ctx.fillRect(c - 0.75 * e, by - 2 * e, 1.5 * e, bh + 4 * e);
  ctx.restore();
}

export function bestLapColor(gauge: Gauge): string {
  const fill = gauge.style?.bar?.fill;
  return solidColor(fill) ?? (fill?.type === 'gradient' ? GRADIENT_BEST_COLOR : valueFont(gauge).color);
}

interface LapRow {
  label: string;
  time: string;
  color: string | null;
  dim: boolean;
}

export function lapRows(gauge: Gauge, state: LapState): LapRow[] {
  const decimals = decimalsOf(gauge);
  const best = bestLapColor(gauge);
  const rows: LapRow[] = state.completed.map((lap) => ({
    label: `L${lap.index}`,
    time: formatLapTime(lap.duration, decimals),
    color: state.best && lap.index === state.best.index ? best : null,
    dim: false,
  }));
  if (state.current?.isComplete && state.lapTime !== null) {
    rows.push({ label: `L${state.current.index}`, time: formatLapTime(state.lapTime, Math.min(1, decimals)), color: null, dim: true });
  }
  return rows;
}

export function drawLapList(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const pad = 0.07 * Math.min(r.w, r.h);
  const m = Math.max(scalePx(8), Math.min(0.085 * r.h, 0.11 * r.w));
  const rowH = 1.55 * m;
  const inner = Math.max(1, r.w - 2 * pad);
  const label = labelFont(gauge);
  let y = r.y + pad + rowH / 2;
  const title = titleText(gauge);
  if (title) {
    const t = fitted(ctx, title, label, 0.9 * m, inner);
    drawStyledText(ctx, t.text, r.x + pad, y, label, t.px, { baseline: 'middle', maxWidth: inner });
    y += rowH;
  }
  const state = lapStateFor(gauge, env);
  if (!state) {
    const t = fitted(ctx, 'NO LAPS', colored(label, DIM), m, inner);
    drawStyledText(ctx, t.text, r.x + pad, y, colored(label, DIM), t.px, { baseline: 'middle', maxWidth: inner });
    return;
  }
  const rows = lapRows(gauge, state);
  const room = Math.max(1, Math.floor((r.y + r.h - pad - (y - rowH / 2)) / rowH));
  const value = valueFont(gauge);
  const timeFont = { ...value, weight: Math.min(600, num(value.weight, 600)) };
  for (const row of rows.slice(Math.max(0, rows.length - room))) {
    const lf = row.dim ? colored(label, DIM) : label;
    drawStyledText(ctx, row.label, r.x + pad, y, lf, m, { baseline: 'middle' });
    const used = textWidth(ctx, row.label, lf, m) + 0.5 * m;
    const tf = colored(timeFont, row.dim ? DIM : (row.color ?? value.color));
    const px = fitValueSize(ctx, row.time, tf, m, Math.max(1, inner - used));
    drawValueText(ctx, row.time, r.x + r.w - pad, y, tf, px, { align: 'right', baseline: 'middle' });
    y += rowH;
  }
}
