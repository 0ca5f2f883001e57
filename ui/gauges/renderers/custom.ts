// Gauges drawn from a custom definition's list of operations.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D, Rect } from '../draw/context';
import { normalize } from '../draw/layout';
import { drawBackground, roundRectPath } from '../draw/shapes';
import { drawStyledText } from '../draw/text';
import { findUnit, toDisplayUnit } from '../../telemetry/units';
import { gaugeRange, gaugeRect, gaugeValue } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { DEG, labelColor, num, solidColor, titleText, unitShown, valueFont, valueShown } from './common';
import { type Bindings, evalNumber, evalText } from './customEval';

export const MAX_CUSTOM_OPS = 512;
export const MAX_CUSTOM_POINTS = 1024;
export const MAX_TEXT_LENGTH = 256;
const TRACK_FALLBACK = 'rgba(255,255,255,0.18)';
const TRANSPARENT = 'rgba(0,0,0,0)';
const CAPS: ReadonlySet<string> = new Set(['butt', 'round', 'square']);
const ALIGNS: ReadonlySet<string> = new Set(['left', 'right', 'center', 'start', 'end']);
const BASELINES: ReadonlySet<string> = new Set(['alphabetic', 'top', 'hanging', 'middle', 'ideographic', 'bottom']);

type Op = Record<string, unknown>;

function configValues(gauge: Gauge): Record<string, unknown> {
  const out: Record<string, unknown> = Object.create(null);
  const items = (gauge.custom as { config?: unknown })?.config;
  if (Array.isArray(items)) {
    for (const item of items) {
      if (item && typeof item === 'object' && typeof (item as { key?: unknown }).key === 'string') {
        out[(item as { key: string }).key] = (item as { default?: unknown }).default;
      }
    }
  }
  const own = gauge.config;
  if (own && typeof own === 'object') {
    for (const key of Object.keys(own)) out[key] = own[key];
  }
  return out;
}

export function customBindings(gauge: Gauge, env: RenderEnv, rect: Rect): Bindings {
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const unit = findUnit(gauge.value?.field ?? '', gauge.value?.unit);
  const places = Math.min(6, Math.max(0, Math.trunc(num(gauge.value?.decimals, 0))));
  const round = (v: number) => Number(v.toFixed(places));
  const style = gauge.style;
  return {
    value: reading.converted,
    valueNorm: reading.base === null ? 0 : normalize(reading.base, range.min, range.max),
    display: valueShown(gauge) ? reading.text : '',
    unit: unitShown(gauge) ? reading.unitLabel : '',
    title: titleText(gauge, false),
    range: { min: round(toDisplayUnit(range.min, unit)), max: round(toDisplayUnit(range.max, unit)) },
    theme: {
      accent: style?.icon?.color ?? '#ff7e33',
      value: valueFont(gauge).color,
      label: labelColor(gauge),
      track: solidColor(style?.bar?.track) ?? TRACK_FALLBACK,
    },
    config: configValues(gauge),
    rect: { w: rect.w, h: rect.h },
    font: { ...valueFont(gauge) },
  };
}

function paintShape(ctx: Ctx2D, op: Op, b: Bindings, m: number): void {
  if (op.fill !== undefined) {
    ctx.fillStyle = evalText(op.fill, b, TRANSPARENT);
    ctx.fill();
  }
  if (op.stroke !== undefined) {
    ctx.strokeStyle = evalText(op.stroke, b, TRANSPARENT);
    ctx.lineWidth = Math.max(0.5, evalNumber(op.lineWidth, b, 0.04) * m);
    const cap = evalText(op.cap, b, 'butt');
    ctx.lineCap = (CAPS.has(cap) ? cap : 'butt') as CanvasLineCap;
    ctx.stroke();
  }
}

function drawOp(ctx: Ctx2D, op: Op, b: Bindings, r: Rect): void {
  const m = Math.min(r.w, r.h);
  const X = (e: unknown, d: number) => r.x + evalNumber(e, b, d) * r.w;
  const Y = (e: unknown, d: number) => r.y + evalNumber(e, b, d) * r.h;
  const S = (e: unknown, d: number) => evalNumber(e, b, d) * m;
  switch (op.op) {
    case 'rect': {
      const radius = Math.max(0, S(op.radius, 0));
      roundRectPath(ctx, X(op.x, 0), Y(op.y, 0), evalNumber(op.w, b, 1) * r.w, evalNumber(op.h, b, 1) * r.h, radius);
      paintShape(ctx, op, b, m);
      return;
    }
    case 'circle':
      ctx.beginPath();
      ctx.arc(X(op.cx, 0.5), Y(op.cy, 0.5), Math.max(0, S(op.r, 0.1)), 0, Math.PI * 2);
      paintShape(ctx, op, b, m);
      return;
    case 'arc':
      ctx.beginPath();
      ctx.arc(X(op.cx, 0.5), Y(op.cy, 0.5), Math.max(0, S(op.r, 0.4)), evalNumber(op.from, b, 0) * DEG, evalNumber(op.to, b, 360) * DEG);
      paintShape(ctx, op, b, m);
      return;
    case 'line':
      ctx.beginPath();
      ctx.moveTo(X(op.x1, 0), Y(op.y1, 0));
      ctx.lineTo(X(op.x2, 0), Y(op.y2, 0));
      paintShape(ctx, { ...op, fill: undefined }, b, m);
      return;
    case 'poly': {
      if (!Array.isArray(op.points) || op.points.length === 0) return;
      ctx.beginPath();
      let first = true;
      for (const point of op.points.slice(0, MAX_CUSTOM_POINTS)) {
        if (!Array.isArray(point)) continue;
        const x = X(point[0], 0);
        const y = Y(point[1], 0);
        if (first) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
        first = false;
      }
      if (op.close !== false) ctx.closePath();
      paintShape(ctx, op, b, m);
      return;
    }
    case 'text': {
      const base = b.font as ReturnType<typeof valueFont>;
      const px = S(op.size, 0.2);
      if (!(px > 0)) return;
      const rawWeight = evalNumber(op.weight, b, num(base.weight, 600));
      const weight = Number.isFinite(rawWeight) ? Math.min(1000, Math.max(1, Math.round(rawWeight))) : 600;
      const color = evalText(op.color ?? op.fill, b, (b.theme as { value: string }).value);
      const text = Array.from(evalText(op.value, b, '')).slice(0, MAX_TEXT_LENGTH).join('');
      if (!text) return;
      const align = evalText(op.align, b, 'left');
      const baseline = evalText(op.baseline, b, 'alphabetic');
      const outlined = op.stroke !== undefined;
      const outlinePx = Math.max(0.5, evalNumber(op.lineWidth, b, 0.02) * m);
      drawStyledText(ctx, text, X(op.x, 0), Y(op.y, 0), {
        family: base.family,
        weight,
        color,
        ...(outlined ? { outline: { width: (outlinePx * 16) / px, color: evalText(op.stroke, b, TRANSPARENT) } } : {}),
      }, px, {
        align: (ALIGNS.has(align) ? align : 'left') as CanvasTextAlign,
        baseline: (BASELINES.has(baseline) ? baseline : 'alphabetic') as CanvasTextBaseline,
      });
      return;
    }
    default:
  }
}

export function drawCustom(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const definition = gauge.custom;
  if (!definition || typeof definition !== 'object' || !Array.isArray((definition as { draw?: unknown }).draw)) return;
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const bindings = customBindings(gauge, env, r);
  const ops = (definition as { draw: unknown[] }).draw;
  ctx.save();
  ctx.beginPath();
  ctx.rect(r.x - r.w / 2, r.y - r.h / 2, 2 * r.w, 2 * r.h);
  ctx.clip();
  for (const entry of ops.slice(0, MAX_CUSTOM_OPS)) {
    if (!entry || typeof entry !== 'object' || Array.isArray(entry) || typeof (entry as Op).op !== 'string') continue;
    const op = entry as Op;
    if (evalNumber(op.visible, bindings, 1) <= 0) continue;
    // Each operation starts from a clean state: a colour the canvas refuses
    // leaves it transparent rather than inheriting the previous one.
    ctx.save();
    ctx.fillStyle = TRANSPARENT;
    ctx.strokeStyle = TRANSPARENT;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'alphabetic';
    ctx.lineCap = 'butt';
    try {
      drawOp(ctx, op, bindings, r);
    } finally {
      ctx.restore();
    }
  }
  ctx.restore();
}
