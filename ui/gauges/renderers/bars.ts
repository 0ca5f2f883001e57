// A single value as text with a bar, slider, climb bar, slope wedge or a
// grid of filling blocks.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D, Rect } from '../draw/context';
import { barGeometry, drawHeaderRow, headerValuePx, headerY, normalize } from '../draw/layout';
import { scalePx } from '../draw/scale';
import { drawBackground, fillPaint, negativeFill, roundRectPath, zoneAt } from '../draw/shapes';
import { drawStyledText, ellipsize, fitTextSize } from '../draw/text';
import {
  drawValueText, drawValueWithUnit, fitValueSize, measureValueWithUnit, signPrefix, unitLayout, unitOffsets,
} from '../draw/valueText';
import { withAlpha } from '../draw/colors';
import { gaugeRange, gaugeRect, gaugeValue } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { splitTitle } from './splitTitle';
import {
  clamp, labelColor, labelFont, labelSize, num, shownValue, titleText, unitText, valueFont, valueShown, valueSize,
} from './common';

function usableRect(gauge: Gauge, env: RenderEnv): Rect | null {
  const r = gaugeRect(gauge, env);
  return r.w > 0 && r.h > 0 ? r : null;
}

function fillTrack(ctx: Ctx2D, gauge: Gauge, x: number, y: number, w: number, h: number, rad: number): void {
  roundRectPath(ctx, x, y, w, h, rad);
  ctx.fillStyle = fillPaint(ctx, gauge.style?.bar?.track, x, y, w, h);
  ctx.fill();
}

export function drawCompletion(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usableRect(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const f = reading.base === null ? 0 : normalize(reading.base, range.min, range.max);
  const header = !!titleText(gauge) || valueShown(gauge);
  const bar = barGeometry(gauge, r, header);
  fillTrack(ctx, gauge, bar.x, bar.y, bar.w, bar.h, bar.rad);
  if (f > 0.005) {
    const zones = gauge.style?.zoneColors;
    const zone = zones?.length ? zoneAt(zones, shownValue(reading)) : null;
    ctx.save();
    roundRectPath(ctx, bar.x, bar.y, bar.w, bar.h, bar.rad);
    ctx.clip();
    roundRectPath(ctx, bar.x - 2 * bar.rad, bar.y, f * bar.w + 2 * bar.rad, bar.h, bar.rad);
    ctx.fillStyle = zone ? zone.color : fillPaint(ctx, gauge.style?.bar?.fill, bar.x, bar.y, bar.w, bar.h);
    ctx.fill();
    ctx.restore();
  }
  if (header) {
    const labelPx = Math.max(scalePx(8), r.h * labelSize(gauge));
    drawHeaderRow(ctx, gauge, r, reading.text, {
      pad: bar.pad, y: headerY(r, labelPx), labelPx, valuePx: headerValuePx(gauge, labelPx), motion: reading.motion,
      unit: unitText(gauge, reading),
    });
  }
}

export function drawPositiveNegative(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usableRect(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const g = Math.max(Math.abs(range.min), Math.abs(range.max), 1e-9);
  const bar = barGeometry(gauge, r, true);
  const c = bar.x + bar.w / 2;
  fillTrack(ctx, gauge, bar.x, bar.y, bar.w, bar.h, bar.rad);
  const base = reading.base;
  if (base !== null && Math.abs(base) > 1e-6) {
    const half = (bar.w / 2) * Math.min(1, Math.abs(base) / g);
    ctx.save();
    ctx.beginPath();
    if (base > 0) {
      ctx.rect(c, bar.y, half, bar.h);
      ctx.clip();
      roundRectPath(ctx, c - 2 * bar.rad, bar.y, half + 2 * bar.rad, bar.h, bar.rad);
    } else {
      ctx.rect(c - half, bar.y, half, bar.h);
      ctx.clip();
      roundRectPath(ctx, c - half, bar.y, half + 2 * bar.rad, bar.h, bar.rad);
    }
    ctx.fillStyle = fillPaint(ctx, gauge.style?.bar?.fill, c, bar.y, bar.w / 2, bar.h);
    ctx.fill();
    ctx.restore();
  }
  const s = scalePx(1);
  ctx.save();
  ctx.fillStyle = withAlpha(labelColor(gauge), 0.7);
  ctx.fillRect(Math.round(c) - 0.75 * s, bar.y - 2 * s, 1.5 * s, bar.h + 4 * s);
  ctx.restore();
  const labelPx = Math.max(scalePx(8), r.h * labelSize(gauge));
  drawHeaderRow(ctx, gauge, r, signPrefix(gauge, reading.text, base) + reading.text, {
    pad: bar.pad, y: headerY(r, labelPx), labelPx, valuePx: headerValuePx(gauge, labelPx), motion: reading.motion,
    unit: unitText(gauge, reading),
  });
}

export function drawValueInRange(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usableRect(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const barStyle = gauge.style?.bar;
  const f = reading.base === null ? 0.5 : normalize(reading.base, range.min, range.max);
  const m0 = r.h * (0.05 + num(barStyle?.markerSize, 0.5) * 0.14);
  const k = Math.min(1, (0.08 * r.w) / m0);
  const T = Math.max(scalePx(3), r.h * num(barStyle?.thickness, 0.25) * 0.6 * k);
  const m = Math.max(scalePx(3), m0 * k);
  const e = Math.max(scalePx(1.5), 0.16 * m);
  const ty = r.y + 0.92 * r.h - Math.max(m + e, T / 2);
  const pad = 0.04 * r.w;
  const tx = r.x + pad;
  const tw = Math.max(1, r.w - 2 * pad);
  fillTrack(ctx, gauge, tx, ty - T / 2, tw, T, num(barStyle?.cornerRadius, 1) * T * 0.5);

  const reach = m + e;
  const mx = clamp(tx + f * tw, r.x + reach, Math.max(r.x + reach, r.x + r.w - reach));
  if (reading.base !== null) {
    ctx.save();
    ctx.beginPath();
    ctx.arc(mx, ty, m, 0, Math.PI * 2);
    ctx.fillStyle = fillPaint(ctx, barStyle?.fill, mx - m, ty - m, 2 * m, 2 * m);
    ctx.fill();
    ctx.lineWidth = e;
    ctx.strokeStyle = 'rgba(0,0,0,0.55)';
    ctx.stroke();
    ctx.restore();
  }

  const label = labelFont(gauge);
  const labelPx = Math.max(scalePx(8), r.h * labelSize(gauge));
  const title = titleText(gauge);
  let textTop = r.y + 0.06 * r.h;
  if (title) {
    const ty0 = headerY(r, labelPx);
    const size = fitTextSize(ctx, title, label, labelPx, tw);
    drawStyledText(ctx, ellipsize(ctx, title, label, size, tw), tx, ty0, label, size, { baseline: 'middle', maxWidth: tw });
    textTop = ty0 + 0.5 * labelPx;
  }
  const bottom = Math.min(ty - T / 2, ty - m - e) - 0.03 * r.h;
  const room = Math.max(0, bottom - textTop);
  const unit = unitText(gauge, reading);
  let px = Math.min(0.8 * r.h * valueSize(gauge), Math.max(scalePx(8), room / 0.85));
  const width = measureValueWithUnit(ctx, gauge, reading.text, unit, px, reading.motion);
  if (width > tw && width > 0) px *= tw / width;
  const blockW = measureValueWithUnit(ctx, gauge, reading.text, unit, px, reading.motion);
  let cx = reading.base === null ? r.x + r.w / 2 : mx;
  const lo = r.x + pad + blockW / 2;
  const hi = r.x + r.w - pad - blockW / 2;
  cx = lo <= hi ? clamp(cx, lo, hi) : r.x + r.w / 2;
  drawValueWithUnit(ctx, gauge, reading.text, unit, cx, textTop + room / 2, px, 'center', reading.motion);
}

export function drawVario(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usableRect(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const b = 0.18 * r.w;
  const bx = r.x + 0.3 * r.w - b / 2;
  const top = r.y + 0.08 * r.h;
  const bottom = r.y + 0.92 * r.h;
  const height = bottom - top;
  const yOf = (v: number) => bottom - normalize(v, range.min, range.max) * height;
  const zeroY = yOf(0);
  fillTrack(ctx, gauge, bx, top, b, height, b / 2);
  if (reading.base !== null) {
    const vy = yOf(reading.base);
    if (Math.abs(vy - zeroY) > 0.5) {
      const y0 = Math.min(vy, zeroY);
      const above = vy < zeroY;
      ctx.save();
      roundRectPath(ctx, bx, top, b, height, b / 2);
      ctx.clip();
      ctx.beginPath();
      ctx.rect(bx, y0, b, Math.abs(vy - zeroY));
      ctx.fillStyle = above ? fillPaint(ctx, gauge.style?.bar?.fill, bx, top, b, height) : negativeFill(gauge);
      ctx.fill();
      ctx.restore();
    }
  }
  const s = scalePx(1);
  const tickColor = labelColor(gauge);
  ctx.save();
  ctx.strokeStyle = withAlpha(tickColor, 0.5);
  ctx.lineWidth = s;
  ctx.beginPath();
  for (const y of [top, (top + zeroY) / 2, zeroY, (zeroY + bottom) / 2, bottom]) {
    const py = Math.round(y - 0.5) + 0.5;
    ctx.moveTo(bx + b + 0.02 * r.w, py);
    ctx.lineTo(bx + b + 0.08 * r.w, py);
  }
  ctx.stroke();
  ctx.strokeStyle = tickColor;
  ctx.lineWidth = 1.5 * s;
  ctx.beginPath();
  ctx.moveTo(bx - 0.02 * r.w, zeroY);
  ctx.lineTo(bx + b + 0.02 * r.w, zeroY);
  ctx.stroke();
  ctx.restore();

  const colX = r.x + 0.52 * r.w;
  const colW = 0.42 * r.w;
  const label = labelFont(gauge);
  const title = titleText(gauge);
  let titleBottom = r.y + 0.06 * r.h;
  if (title) {
    const want = Math.max(scalePx(9), (Math.min(0.13 * r.w, 0.12 * r.h) * labelSize(gauge)) / 0.16);
    const split = splitTitle(ctx, title, label, want, colW);
    split.lines.forEach((line, i) => {
      const y = r.y + 0.06 * r.h + split.px * (0.7 + 1.2 * i);
      drawStyledText(ctx, ellipsize(ctx, line, label, split.px, colW), colX, y, label, split.px, { baseline: 'middle', maxWidth: colW });
    });
    titleBottom = r.y + 0.06 * r.h + split.px * (0.7 + 1.2 * (split.lines.length - 1)) + 0.5 * split.px;
  }
  const unit = unitText(gauge, reading);
  const P = unit ? 1.7 : 1.1;
  const text = signPrefix(gauge, reading.text, reading.base) + reading.text;
  const font = valueFont(gauge);
  const px = Math.min(
    fitTextSize(ctx, text, font, (0.34 * r.w * valueSize(gauge)) / 0.42, colW),
    Math.max(scalePx(6), (r.y + 0.94 * r.h - titleBottom) / P),
  );
  const unitPx = unit ? fitTextSize(ctx, unit, { ...font, color: labelColor(gauge) }, 0.45 * px, colW) : 0;
  const follow = reading.base === null ? zeroY : yOf(reading.base);
  const lo = Math.max(r.y + 0.2 * r.h, titleBottom + 0.6 * px);
  const hi = Math.min(r.y + 0.8 * r.h - unitPx, r.y + 0.94 * r.h - px * (P - 0.6));
  const cy = lo <= hi ? clamp(follow, lo, hi) : lo;
  drawValueText(ctx, text, colX, cy, font, px, { align: 'left', baseline: 'middle' }, reading.motion);
  if (unit) {
    drawStyledText(ctx, unit, colX, cy + 0.5 * px + 0.75 * unitPx, { ...font, color: labelColor(gauge) }, unitPx, { baseline: 'middle' });
  }
}

export const INCLINE_EXAGGERATION = 3;
export const INCLINE_LIMIT_DEG = 35;

export function inclineAngle(grade: number): number {
  const a = Math.atan(grade / 100) * INCLINE_EXAGGERATION;
  return clamp(a, -INCLINE_LIMIT_DEG * (Math.PI / 180), INCLINE_LIMIT_DEG * (Math.PI / 180));
}

export function drawIncline(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usableRect(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const reading = gaugeValue(gauge, env);
  const pad = 0.08 * Math.min(r.w, r.h);
  const label = labelFont(gauge);
  const labelPx = Math.max(scalePx(9), 0.8 * r.h * labelSize(gauge));
  const title = titleText(gauge);
  const inner = Math.max(1, r.w - 2 * pad);
  let titleY = r.y + 0.06 * r.h;
  if (title) {
    const size = fitTextSize(ctx, title, label, labelPx, inner);
    titleY = r.y + 0.06 * r.h + 0.7 * size;
    drawStyledText(ctx, ellipsize(ctx, title, label, size, inner), r.x + pad, titleY, label, size, { baseline: 'middle', maxWidth: inner });
  }
  const font = valueFont(gauge);
  const text = signPrefix(gauge, reading.text, reading.base) + reading.text;
  let px = 0.8 * r.h * valueSize(gauge);
  const block = (size: number) => measureValueWithUnit(ctx, gauge, text, '%', size, reading.motion, { scale: 0.5, glue: true });
  const room = 0.55 * r.w;
  const w0 = block(px);
  if (w0 > room && w0 > 0) px = Math.max(scalePx(8), (px * room) / w0);
  const vy = titleY + 0.5 * px;
  drawValueWithUnit(ctx, gauge, text, '%', r.x + pad, vy, px, 'left', reading.motion, { scale: 0.5, glue: true });

  const baseline = r.y + r.h - pad;
  const x0 = r.x + pad;
  const x1 = r.x + r.w - pad;
  const H = Math.max(0, baseline - (vy + 0.45 * px) - 0.5 * pad);
  const w = Math.max(scalePx(2), 0.035 * Math.min(r.w, r.h));
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineWidth = 0.6 * w;
  ctx.strokeStyle = fillPaint(ctx, gauge.style?.bar?.track, x0, baseline - w, Math.max(1, x1 - x0), 2 * w);
  ctx.beginPath();
  ctx.moveTo(x0, baseline);
  ctx.lineTo(x1, baseline);
  ctx.stroke();
  if (reading.base !== null && x1 > x0) {
    const a = inclineAngle(reading.base);
    const tan = Math.tan(Math.abs(a));
    let L = x1 - x0;
    if (tan > 0 && H / tan < L) L = H / tan;
    const rise = tan * L;
    const up = a >= 0;
    const pts: Array<[number, number]> = up
      ? [[x1 - L, baseline], [x1, baseline], [x1, baseline - rise]]
      : [[x0, baseline - rise], [x0, baseline], [x0 + L, baseline]];
    const paint = up ? fillPaint(ctx, gauge.style?.bar?.fill, x0, baseline - rise, x1 - x0, Math.max(1, rise)) : negativeFill(gauge);
    ctx.beginPath();
    ctx.moveTo(pts[0][0], pts[0][1]);
    ctx.lineTo(pts[1][0], pts[1][1]);
    ctx.lineTo(pts[2][0], pts[2][1]);
    ctx.closePath();
    ctx.fillStyle = paint;
    ctx.globalAlpha *= 0.18;
    ctx.fill();
    ctx.globalAlpha /= 0.18;
    ctx.lineWidth = w;
    ctx.strokeStyle = paint;
    ctx.beginPath();
    ctx.moveTo(pts[0][0], pts[0][1]);
    ctx.lineTo(pts[2][0], pts[2][1]);
    ctx.stroke();
  }
  ctx.restore();
}

// Steps of 1 % printed from a binary fraction: 0.29 × 100 is 28.999…
export function percentText(f: number | null): string {
  return f === null ? '--' : `${Math.floor(f * 100 + 1e-9)}%`;
}

function footprint(ctx: Ctx2D, x: number, y: number, s: number, angle: number): void {
  if (!(s > 0)) return;
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate(angle);
  ctx.beginPath();
  ctx.ellipse(0, -0.35 * s, 0.42 * s, 0.75 * s, 0, 0, Math.PI * 2);
  ctx.moveTo(0.34 * s, 0.75 * s);
  ctx.ellipse(0, 0.75 * s, 0.34 * s, 0.38 * s, 0, 0, Math.PI * 2);
  ctx.restore();
}

export function drawActivityTrail(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = usableRect(gauge, env);
  if (!r) return;
  drawBackground(ctx, gauge, r);
  const reading = gaugeValue(gauge, env);
  const range = gaugeRange(gauge, env);
  const f = reading.base === null ? 0 : normalize(reading.base, range.min, range.max);
  const pad = 0.1 * r.h;
  const colX = r.x + pad;
  const colW = Math.max(0, 0.47 * r.w - pad);
  const label = labelFont(gauge);
  const title = titleText(gauge, false);
  if (title && colW > 0) {
    const size = fitTextSize(ctx, title, label, 0.85 * r.h * labelSize(gauge), colW);
    drawStyledText(ctx, ellipsize(ctx, title, label, size, colW), colX, r.y + pad, label, size, { baseline: 'top', maxWidth: colW });
  }
  const font = valueFont(gauge);
  if (colW > 0) {
    const px = fitValueSize(ctx, reading.text, font, Math.min(0.43 * r.h, r.h * valueSize(gauge)), colW);
    drawValueText(ctx, reading.text, colX, r.y + 0.55 * r.h, font, px, { align: 'left', baseline: 'middle' }, reading.motion);
    const unit = unitText(gauge, reading);
    if (unit) {
      const offsets = unitOffsets(gauge, r);
      const unitFont = unitLayout(gauge, unit, px).font;
      const size = fitTextSize(ctx, unit, unitFont, px * num(gauge.style?.unit?.size, 0.45), colW);
      drawStyledText(ctx, unit, colX + offsets.dx, r.y + 0.82 * r.h + offsets.dy, unitFont, size, { baseline: 'middle', maxWidth: colW });
    }
  }

  const ax = r.x + 0.54 * r.w;
  const aw = Math.max(0, 0.46 * r.w - pad);
  const ay = r.y + pad;
  const ah = 0.64 * r.h;
  const steps = gauge.value?.field === 'steps';
  const cells = steps ? 12 : 20;
  const trackPaint = fillPaint(ctx, gauge.style?.bar?.track, ax, ay, aw, ah);
  const fillPaintOf = fillPaint(ctx, gauge.style?.bar?.fill, ax, ay, aw, ah);
  const base = ctx.globalAlpha;
  const paintCell = (index: number, path: () => void) => {
    path();
    ctx.globalAlpha = base;
    ctx.fillStyle = trackPaint;
    ctx.fill();
    const a = clamp(f * cells - index, 0, 1);
    if (a > 0) {
      ctx.globalAlpha = base * a;
      ctx.fillStyle = fillPaintOf;
      ctx.fill();
    }
  };
  ctx.save();
  if (aw > 0 && ah > 0) {
    if (steps) {
      const s = Math.max(0, Math.min(aw / 8, ah / 3)) / 2;
      for (let pair = 0; pair < 6; pair++) {
        const cx = ax + ((pair + 0.5) / 6) * aw;
        const lift = 0.025 * ah * pair;
        const feet: Array<[number, number, number]> = [[cx - 0.18 * (aw / 6), ay + 0.34 * ah - lift, -0.2], [cx + 0.18 * (aw / 6), ay + 0.72 * ah - lift, 0.2]];
        feet.forEach(([fx, fy, angle], i) => paintCell(pair * 2 + i, () => footprint(ctx, fx, fy, s, angle)));
      }
    } else {
      const cw = aw / 5;
      const ch = ah / 4;
      for (let i = 0; i < cells; i++) {
        const col = i % 5;
        const row = 3 - Math.floor(i / 5);
        const w = 0.84 * cw;
        const h = 0.84 * ch;
        paintCell(i, () => roundRectPath(ctx, ax + col * cw + (cw - w) / 2, ay + row * ch + (ch - h) / 2, w, h, 0.12 * Math.min(cw, ch)));
      }
    }
  }
  ctx.restore();
  if (aw > 0) {
    drawStyledText(ctx, percentText(reading.base === null ? null : f), ax + aw, r.y + 0.9 * r.h, label, 0.12 * r.h, { align: 'right', baseline: 'middle' });
  }
}

