// Effort zone gauges: pills, a segmented meter, a segmented arc, a panel
// with a bar per zone, and a readout card with a zone column.
import type { Gauge, Zone } from '../../app/store/projectModel';
import { contrastText, shade, withAlpha } from '../draw/colors';
import type { Ctx2D, Rect } from '../draw/context';
import { backgroundPath, drawBackground, roundRectPath } from '../draw/shapes';
import { drawStyledText, fitTextSize, textWidth } from '../draw/text';
import { drawValueText, drawValueWithUnit, measureValueText, measureValueWithUnit } from '../draw/valueText';
import { type GaugeReading, gaugeRect, gaugeValue } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { clamp, labelColor, labelFont, labelSize, shownValue, titleText, unitText, valueFont, valueSize } from './common';
import {
  drawZoneTitle, formatTick, isDefaultLabel, limitShadow, positionInZone, valueUnitText, zoneEmphasis, zoneIndex, zoneLabel,
  zoneStyleOf, zoneWidths, zonesOf,
} from './zoneHelpers';

interface ZoneFrame {
  r: Rect;
  reading: GaugeReading;
  zones: Zone[];
  style: ReturnType<typeof zoneStyleOf>;
  value: number | null;
  current: number;
}

function zoneFrame(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, background = true): ZoneFrame | null {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return null;
  if (background) drawBackground(ctx, gauge, r);
  const reading = gaugeValue(gauge, env);
  const zones = zonesOf(gauge);
  const value = shownValue(reading);
  return { r, reading, zones, style: zoneStyleOf(gauge), value, current: zoneIndex(zones, value) };
}

const fillRound = (ctx: Ctx2D, x: number, y: number, w: number, h: number, rad: number, color: string) => {
  roundRectPath(ctx, x, y, Math.max(0, w), Math.max(0, h), Math.max(0, rad));
  ctx.fillStyle = color;
  ctx.fill();
};

export function drawZonePills(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const f = zoneFrame(ctx, gauge, env);
  if (!f) return;
  const { r, reading, zones, style, current } = f;
  const e = env.px;
  const n = zones.length;
  const weights = zoneEmphasis(zones, f.value);
  const padX = 0.04 * r.w;
  const inner = Math.max(1, r.w - 2 * padX);
  const titlePx = Math.max(9 * e, Math.min(labelSize(gauge) * r.h, 0.045 * r.w));
  const titleY = r.y + 0.06 * r.h + 0.7 * titlePx;
  const drawn = drawZoneTitle(ctx, gauge, env, r.x + padX, titleY, inner, titlePx);
  const top = drawn ? titleY + 0.7 * titlePx + 0.04 * r.h : r.y + 0.07 * r.h;
  const bottom = r.y + r.h - 0.07 * r.h;
  const area = Math.max(0, bottom - top);
  const hasZone = current >= 0;
  const textRow = style.showValue || (style.showRange && hasZone) ? 0.2 * area : 0;
  let pointerRow = style.showPointer && hasZone ? 0.15 * area : 0;
  const gaps = (textRow ? 0.04 * area : 0) + (pointerRow ? 0.04 * area : 0);
  const available = Math.max(0.3 * area, area - textRow - pointerRow - gaps);
  const emphasis = clamp(style.emphasis, 0, 1);
  const gap = clamp(style.gap, 0, 1);
  const D = Math.max(0, Math.min(available, inner / (n + emphasis * 0.28 + (n - 1) * gap * 0.42)));
  pointerRow = Math.min(pointerRow, 0.35 * D);
  const block = D * 1.08 + (pointerRow ? pointerRow + 0.04 * area : 0) + (textRow ? textRow + 0.04 * area : 0);
  const blockTop = top + Math.max(0, (area - block) / 2);
  const rowMid = blockTop + (D * 1.08) / 2;
  let pillGap = Math.max(2 * e, D * gap * 0.42);
  const font = valueFont(gauge);
  const labelPx = (0.46 * D * valueSize(gauge)) / 0.42;
  const big = zones.map((z, i) => {
    const base = D * (1 + emphasis * 0.28);
    if (!style.showLabel) return base;
    return Math.max(base, textWidth(ctx, zoneLabel(z, i), font, labelPx) + 2 * 0.62 * D);
  });
  let widths = weights.map((w, i) => D + (big[i] - D) * w);
  let total = widths.reduce((a, b) => a + b, 0) + pillGap * (n - 1);
  let k = 1;
  if (total > inner && total > 0) {
    k = inner / total;
    widths = widths.map((w) => w * k);
    pillGap *= k;
    total = inner;
  }
  const xs: number[] = [];
  let x = r.x + (r.w - total) / 2;
  for (const w of widths) {
    xs.push(x);
    x += w + pillGap;
  }
  const order = weights.map((w, i) => i).sort((a, b) => weights[a] - weights[b]);
  ctx.save();
  for (const i of order) {
    const w = weights[i];
    const h = D * (1 + 0.08 * w);
    const y = rowMid - h / 2;
    const rad = (Math.min(widths[i], h) / 2) * clamp(style.rounding, 0, 1);
    if (w < 1) fillRound(ctx, xs[i], y, widths[i], h, rad, shade(zones[i].color, -0.7));
    if (w > 0) {
      const a = ctx.globalAlpha;
      ctx.globalAlpha = a * w;
      fillRound(ctx, xs[i], y, widths[i], h, rad, zones[i].color);
      ctx.globalAlpha = a;
      if (style.showLabel) {
        const text = zoneLabel(zones[i], i);
        const lf = { family: font.family, weight: font.weight, color: contrastText(zones[i].color), italic: font.italic, letterSpacing: font.letterSpacing };
        const size = fitTextSize(ctx, text, lf, labelPx * k, Math.max(1, widths[i] - 1.6 * 0.62 * D * k));
        if (size >= 8 * e) {
          ctx.globalAlpha = a * w;
          drawStyledText(ctx, text, xs[i] + widths[i] / 2, rowMid, lf, size, { align: 'center', baseline: 'middle' });
          ctx.globalAlpha = a;
        }
      }
    }
  }
  ctx.restore();
  let below = rowMid + (D * 1.08) / 2;
  if (pointerRow > 0 && current >= 0) {
    let sum = 0;
    let cx = 0;
    weights.forEach((w, i) => {
      sum += w;
      cx += w * (xs[i] + widths[i] / 2);
    });
    cx = sum > 0 ? cx / sum : xs[current] + widths[current] / 2;
    const half = Math.max(3 * e, 0.14 * D);
    const tip = below + Math.max(e, 0.04 * D);
    ctx.save();
    ctx.beginPath();
    ctx.moveTo(cx, tip);
    ctx.lineTo(cx + half, tip + 0.8 * pointerRow);
    ctx.lineTo(cx - half, tip + 0.8 * pointerRow);
    ctx.closePath();
    ctx.fillStyle = zones[current].color;
    ctx.fill();
    ctx.restore();
    below += pointerRow + 0.04 * area;
  }
  if (textRow > 0) {
    const parts: string[] = [];
    if (style.showValue) parts.push(valueUnitText(reading.text, unitText(gauge, reading)));
    if (style.showRange && current >= 0) parts.push(`${formatTick(zones[current].from, gauge)}–${formatTick(zones[current].to, gauge)}`);
    const text = parts.join('   ');
    const lf = labelFont(gauge);
    const size = fitTextSize(ctx, text, lf, Math.max(8 * e, 0.6 * textRow), inner);
    drawStyledText(ctx, text, r.x + r.w / 2, below + 0.04 * area + textRow / 2, limitShadow(lf, size, env), size, { align: 'center', baseline: 'middle' });
  }
}

export function drawZoneBar(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const f = zoneFrame(ctx, gauge, env);
  if (!f) return;
  const { r, reading, zones, style, current } = f;
  const e = env.px;
  const pad = 0.04 * r.w;
  const inner = Math.max(1, r.w - 2 * pad);
  const t = Math.max(9 * e, Math.min(labelSize(gauge) * r.h, 0.045 * r.w));
  const valuePx = (1.6 * t * valueSize(gauge)) / 0.42;
  const hasZone = current >= 0;
  const header = !!titleText(gauge) || (style.showLabel && hasZone) || style.showValue;
  const halfH = Math.max(0.7 * t, style.showValue ? valuePx / 2 : 0);
  const headerMid = r.y + 0.06 * r.h + halfH;
  let meterTop = header ? headerMid + halfH + 0.05 * r.h : r.y + 0.08 * r.h;
  const meterBottom = r.y + r.h - 0.08 * r.h;
  let rest = Math.max(0, meterBottom - meterTop);
  const rangeRow = style.showRange ? Math.max(8 * e, 0.3 * rest) : 0;
  rest = Math.max(0, rest - rangeRow);
  const pointerRow = style.showPointer ? Math.min(0.1 * r.h, 0.18 * rest) : 0;
  rest = Math.max(0, rest - pointerRow);
  meterTop += pointerRow;
  const barH = Math.max(4 * e, Math.min(rest, 0.09 * inner));
  const barY = meterTop + (rest - barH) / 2;
  const endRad = (barH / 2) * clamp(style.rounding, 0, 1);

  if (header) {
    let right = r.x + r.w - pad;
    const label = labelFont(gauge);
    if (style.showLabel && hasZone) {
      const text = zoneLabel(zones[current], current);
      const size = fitTextSize(ctx, text, label, 0.9 * t, 0.4 * r.w);
      const ph = 1.7 * size;
      const pw = textWidth(ctx, text, label, size) + 2 * 0.72 * size;
      fillRound(ctx, right - pw, headerMid - ph / 2, pw, ph, ph / 2, zones[current].color);
      drawStyledText(ctx, text, right - pw / 2, headerMid, { ...label, color: contrastText(zones[current].color), shadow: undefined, outline: undefined }, size, { align: 'center', baseline: 'middle' });
      right -= pw + 0.5 * t;
    }
    if (style.showValue) {
      const unit = unitText(gauge, reading);
      // A crowded header shrinks the value rather than pushing it out of the gauge.
      const room = Math.max(1, right - (r.x + pad));
      const wide = measureValueWithUnit(ctx, gauge, reading.text, unit, valuePx, reading.motion);
      const px = wide > room && wide > 0 ? valuePx * (room / wide) : valuePx;
      drawValueWithUnit(ctx, gauge, reading.text, unit, right, headerMid, px, 'right', reading.motion);
      right -= measureValueWithUnit(ctx, gauge, reading.text, unit, px, reading.motion) + 0.5 * t;
    }
    drawZoneTitle(ctx, gauge, env, r.x + pad, headerMid, right - (r.x + pad), t);
  }

  const n = zones.length;
  const gap = Math.max(0, Math.min(0.18 * barH, barH * clamp(style.gap, 0, 1) * 0.16));
  const fractions = zoneWidths(zones, style.proportional);
  const usable = Math.max(0, inner - gap * (n - 1));
  const xs: number[] = [];
  const ws: number[] = [];
  let x = r.x + pad;
  for (let i = 0; i < n; i++) {
    const w = Math.max(1, fractions[i] * usable);
    xs.push(x);
    ws.push(w);
    x += w + gap;
  }
  ctx.save();
  for (let i = 0; i < n; i++) {
    const color = i === current ? zones[i].color : withAlpha(zones[i].color, 0.38);
    ctx.beginPath();
    const rl = i === 0 ? Math.min(endRad, ws[i] / 2) : 0;
    const rr = i === n - 1 ? Math.min(endRad, ws[i] / 2) : 0;
    segmentPath(ctx, xs[i], barY, ws[i], barH, rl, rr);
    ctx.fillStyle = color;
    ctx.fill();
  }
  ctx.restore();

  if (style.showPointer && reading.base !== null && f.value !== null) {
    let px: number;
    if (hasZone) px = xs[current] + ws[current] * positionInZone(zones[current], f.value);
    else {
      const span = zones[n - 1].to - zones[0].from;
      px = r.x + pad + inner * (span > 0 ? clamp((f.value - zones[0].from) / span, 0, 1) : 0);
    }
    const pw = Math.max(3 * e, 0.16 * barH);
    px = clamp(px, r.x + pad + pw / 2, r.x + pad + inner - pw / 2);
    const color = hasZone ? zones[current].color : '#ffffff';
    ctx.save();
    ctx.shadowColor = 'rgba(0,0,0,0.45)';
    ctx.shadowBlur = Math.max(1, pw / 2);
    fillRound(ctx, px - pw / 2, barY - 1, pw, barH + 2, pw / 2, color);
    ctx.restore();
    ctx.save();
    ctx.fillStyle = withAlpha(contrastText(color), 0.9);
    ctx.fillRect(px - 0.75 * e, barY + 0.14 * barH, 1.5 * e, 0.72 * barH);
    if (pointerRow > 1) {
      const half = Math.max(3 * e, 0.55 * pointerRow);
      const th = Math.min(0.92 * pointerRow, 1.6 * half);
      ctx.beginPath();
      ctx.moveTo(px, barY - 1);
      ctx.lineTo(px - half, barY - 1 - th);
      ctx.lineTo(px + half, barY - 1 - th);
      ctx.closePath();
      ctx.fillStyle = color;
      ctx.fill();
    }
    ctx.restore();
  }

  if (style.showRange) {
    const lf = labelFont(gauge);
    const size = Math.max(8 * e, Math.min(0.6 * rangeRow, t));
    const y = barY + barH + 0.55 * rangeRow;
    const font = limitShadow(lf, size, env);
    drawStyledText(ctx, formatTick(zones[0].from, gauge), r.x + pad, y, font, size, { baseline: 'middle' });
    for (let i = 0; i < n - 1; i++) {
      drawStyledText(ctx, formatTick(zones[i].to, gauge), xs[i] + ws[i] + gap / 2, y, font, size, { align: 'center', baseline: 'middle' });
    }
    drawStyledText(ctx, formatTick(zones[n - 1].to, gauge), r.x + pad + inner, y, font, size, { align: 'right', baseline: 'middle' });
  }
}

function segmentPath(ctx: Ctx2D, x: number, y: number, w: number, h: number, rl: number, rr: number): void {
  ctx.moveTo(x + rl, y);
  ctx.lineTo(x + w - rr, y);
  if (rr > 0) ctx.arcTo(x + w, y, x + w, y + rr, rr), ctx.lineTo(x + w, y + h - rr), ctx.arcTo(x + w, y + h, x + w - rr, y + h, rr);
  else ctx.lineTo(x + w, y), ctx.lineTo(x + w, y + h);
  ctx.lineTo(x + rl, y + h);
  if (rl > 0) ctx.arcTo(x, y + h, x, y + h - rl, rl), ctx.lineTo(x, y + rl), ctx.arcTo(x, y, x + rl, y, rl);
  else ctx.lineTo(x, y + h), ctx.lineTo(x, y);
  ctx.closePath();
}

const SQRT_HALF = Math.SQRT1_2;

export function drawZoneArc(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const f = zoneFrame(ctx, gauge, env);
  if (!f) return;
  const { r, reading, zones, style, current } = f;
  const e = env.px;
  const M = Math.min(r.w, r.h);
  const A = Math.min((0.88 * M) / 2, (0.88 * M) / (1 + SQRT_HALF));
  const cx = r.x + r.w / 2;
  const cy = r.y + r.h / 2 + (A * (1 - SQRT_HALF)) / 2;
  const pointer = style.showPointer ? 0.08 * M : 0;
  const rangePx = style.showRange ? Math.max(8 * e, 0.05 * M) : 0;
  const T = 0.06 * M;
  // Small gauges leave no room for the ring: nothing is drawn with a negative radius.
  const ring = Math.max(0, A - pointer - 1.3 * rangePx - T / 2);
  const start = 135 * (Math.PI / 180);
  const sweep = 270 * (Math.PI / 180);
  const fractions = zoneWidths(zones, style.proportional);
  const n = zones.length;
  const gapAngle = Math.min(0.06, (clamp(style.gap, 0, 1) * 4.5) / Math.max(60, ring));
  const bounds: number[] = [start];
  for (const w of fractions) bounds.push(bounds[bounds.length - 1] + w * sweep);
  if (ring > 0) {
    ctx.save();
    ctx.lineWidth = T;
    for (let i = 0; i < n; i++) {
      let a = bounds[i] + (i > 0 ? gapAngle / 2 : 0);
      let b = bounds[i + 1] - (i < n - 1 ? gapAngle / 2 : 0);
      const inset = T / 2 / ring;
      const round = i === 0 || i === n - 1;
      if (i === 0) a += inset;
      if (i === n - 1) b -= inset;
      // Round ends grow by half the ring width, so their arcs are inset by as much.
      if (round && i !== 0) a += inset;
      if (round && i !== n - 1) b -= inset;
      if (!(b > a)) continue;
      ctx.lineCap = round ? 'round' : 'butt';
      ctx.strokeStyle = i === current ? zones[i].color : withAlpha(zones[i].color, 0.38);
      ctx.beginPath();
      ctx.arc(cx, cy, ring, a, b);
      ctx.stroke();
    }
    ctx.restore();
  }
  const lf = labelFont(gauge);
  if (style.showRange && ring > 0) {
    const rr = ring + T / 2 + pointer + 0.75 * rangePx;
    const font = limitShadow(lf, rangePx, env);
    const at = (v: number, angle: number) =>
      drawStyledText(ctx, formatTick(v, gauge), cx + rr * Math.cos(angle), cy + rr * Math.sin(angle), font, rangePx, { align: 'center', baseline: 'middle' });
    at(zones[0].from, bounds[0]);
    zones.forEach((z, i) => at(z.to, bounds[i + 1]));
  }
  if (style.showPointer && current >= 0 && reading.base !== null && ring > 0) {
    const angle = bounds[current] + (bounds[current + 1] - bounds[current]) * positionInZone(zones[current], f.value);
    const tip = ring + T / 2 + e;
    const len = 0.08 * M;
    const half = 0.55 * len;
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    ctx.save();
    ctx.beginPath();
    ctx.moveTo(cx + tip * c, cy + tip * s);
    ctx.lineTo(cx + (tip + len) * c - half * s, cy + (tip + len) * s + half * c);
    ctx.lineTo(cx + (tip + len) * c + half * s, cy + (tip + len) * s - half * c);
    ctx.closePath();
    ctx.fillStyle = zones[current].color;
    ctx.fill();
    ctx.restore();
  }
  const chordY = cy + (ring + T / 2) * SQRT_HALF;
  const titlePx = Math.max(9 * e, (0.07 * M * labelSize(gauge)) / 0.16);
  const titleWidth = 0.9 * 2 * Math.max(0, ring * SQRT_HALF - T / 2);
  if (titleText(gauge)) drawZoneTitleCentered(ctx, gauge, env, cx, chordY, titleWidth, titlePx);
  const G = Math.max(0, ring - T / 2);
  if (!(G > 0)) return;
  const unit = unitText(gauge, reading);
  const zoneText = style.showLabel && current >= 0 ? zoneLabel(zones[current], current) : '';
  const follows = !!unit || !!zoneText;
  const vy = follows ? cy - 0.12 * G : cy;
  const usable = (d: number) => 0.86 * 2 * Math.sqrt(Math.max(0, G * G - d * d));
  const font = valueFont(gauge);
  const factor = 0.42 + (unit ? 0.384 : 0) + (zoneText ? 0.39 : 0);
  let px = fitTextSize(ctx, reading.text, font, (0.84 * G * valueSize(gauge)) / 0.42, Math.max(1, usable(vy - cy)));
  const roomAbove = chordY - (titleText(gauge) ? titlePx : 0) - (vy - 0.5 * px);
  if (px * factor * 1.2 > roomAbove && roomAbove > 0) px = Math.max(8 * e, roomAbove / (factor * 1.2));
  drawValueText(ctx, reading.text, cx, vy, font, px, { align: 'center', baseline: 'middle' }, reading.motion);
  let y = vy + 0.5 * px;
  if (unit) {
    const upx = Math.max(8 * e, 0.32 * px);
    drawStyledText(ctx, unit, cx, y + 0.6 * upx, { ...font, color: labelColor(gauge) }, upx, { align: 'center', baseline: 'middle' });
    y += 1.2 * upx;
  }
  if (zoneText) {
    const zf = { ...font, color: zones[current].color };
    const size = fitTextSize(ctx, zoneText, zf, Math.max(9 * e, 0.1 * G, 0.3 * px), Math.max(1, usable(y - cy)));
    if (size >= 8 * e) drawStyledText(ctx, zoneText, cx, y + 0.6 * size, limitShadow(zf, size, env), size, { align: 'center', baseline: 'middle' });
  }
}

function drawZoneTitleCentered(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, cx: number, y: number, maxWidth: number, px: number): void {
  const title = titleText(gauge);
  const font = labelFont(gauge);
  const width = textWidth(ctx, title, font, px);
  const size = width > maxWidth && width > 0 ? px * (maxWidth / width) : px;
  if (size < 9 * env.px || !(maxWidth > 0)) return;
  drawStyledText(ctx, title, cx, y, limitShadow(font, size, env), size, { align: 'center', baseline: 'middle' });
}

const PANEL = 'rgba(12,14,19,0.66)';
const PANEL_LINE = 'rgba(255,255,255,0.08)';

export function drawZoneDashboard(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const f = zoneFrame(ctx, gauge, env, false);
  if (!f) return;
  const { r, reading, zones, style, current } = f;
  const e = env.px;
  const m = Math.min(r.w, r.h);
  if (gauge.style?.background) drawBackground(ctx, gauge, r);
  else {
    roundRectPath(ctx, r.x, r.y, r.w, r.h, 0.06 * m + 0.18 * m * clamp(gauge.style?.cornerRadius ?? 0.35, 0, 1));
    ctx.fillStyle = PANEL;
    ctx.fill();
    ctx.lineWidth = e;
    ctx.strokeStyle = PANEL_LINE;
    ctx.stroke();
  }
  const padX = 0.04 * r.w;
  const padY = 0.08 * r.h;
  const inner = { x: r.x + padX, y: r.y + padY, w: Math.max(1, r.w - 2 * padX), h: Math.max(1, r.h - 2 * padY) };
  const t = Math.max(9 * e, Math.min(labelSize(gauge) * r.h, 0.045 * r.w));
  const P = Math.min((2.4 * t * valueSize(gauge)) / 0.42, 0.26 * r.h);
  const hasZone = current >= 0;
  const topRow = !!titleText(gauge) || (style.showLabel && hasZone);
  const topY = r.y + 0.06 * r.h + 0.7 * t;
  const valueY = (topRow ? topY : r.y + padY) + 0.55 * P + (topRow ? 0.7 * t : 0);
  const sepY = valueY + 0.55 * P;
  const q = Math.max(8 * e, Math.min(0.75 * t, P / 2));
  const numbersRow = style.showLabel ? 1.3 * q : 0;
  const rangeRow = style.showRange ? 1.3 * q : 0;
  const barsTop = sepY + 0.04 * r.h + numbersRow;
  const barsBottom = r.y + r.h - padY - rangeRow;
  const barsH = barsBottom - barsTop;
  const unit = unitText(gauge, reading);
  const compact = r.h < 130 * e || barsH < 0.22 * r.h;
  if (compact) {
    const px0 = (0.72 * inner.h * valueSize(gauge)) / 0.42;
    const w0 = measureValueWithUnit(ctx, gauge, reading.text, unit, px0, reading.motion);
    const px = w0 > 0.4 * r.w && w0 > 0 ? px0 * ((0.4 * r.w) / w0) : px0;
    drawValueWithUnit(ctx, gauge, reading.text, unit, inner.x, r.y + r.h / 2, px, 'left', reading.motion);
    const left = inner.x + measureValueWithUnit(ctx, gauge, reading.text, unit, px, reading.motion) + 0.04 * r.w;
    drawZoneBars(ctx, gauge, env, f, { x: left, y: inner.y, w: Math.max(1, inner.x + inner.w - left), h: inner.h }, false);
    return;
  }
  const font = valueFont(gauge);
  let titleRight = inner.x + inner.w;
  if (style.showLabel && hasZone) {
    const text = zoneLabel(zones[current], current);
    const zf = { ...font, color: zones[current].color };
    const size = fitTextSize(ctx, text, zf, t, 0.45 * r.w);
    drawStyledText(ctx, text, titleRight, topY, limitShadow(zf, size, env), size, { align: 'right', baseline: 'middle' });
    titleRight -= textWidth(ctx, text, zf, size) + 0.5 * t;
  }
  if (topRow) drawZoneTitle(ctx, gauge, env, inner.x, topY, titleRight - inner.x, t);
  drawValueText(ctx, reading.text, inner.x, valueY, font, P, { align: 'left', baseline: 'middle' }, reading.motion);
  if (unit) {
    const vw = measureValueText(ctx, reading.text, font, P, reading.motion);
    drawStyledText(ctx, unit, inner.x + vw + 0.2 * P, valueY + 0.2 * P, { ...font, color: labelColor(gauge) }, 0.45 * P, { baseline: 'middle' });
  }
  if (style.showValue && hasZone) {
    const text = `${Math.round(positionInZone(zones[current], f.value) * 100)}% INTO ZONE`;
    const lf = { ...labelFont(gauge), color: withAlpha(labelColor(gauge), 0.85) };
    const size = fitTextSize(ctx, text, lf, Math.min(t, P / 2), 0.4 * r.w);
    drawStyledText(ctx, text, inner.x + inner.w, valueY, lf, size, { align: 'right', baseline: 'middle' });
  }
  ctx.save();
  ctx.fillStyle = 'rgba(255,255,255,0.07)';
  ctx.fillRect(inner.x, sepY, inner.w, Math.max(1, e));
  ctx.restore();
  drawZoneBars(ctx, gauge, env, f, { x: inner.x, y: barsTop, w: inner.w, h: Math.max(0, barsH) }, true, q, numbersRow, rangeRow);
}

export const MIN_CURRENT_FILL = 0.04;

function drawZoneBars(
  ctx: Ctx2D, gauge: Gauge, env: RenderEnv, f: ZoneFrame, area: Rect, labels: boolean, q = 0, numbersRow = 0, rangeRow = 0,
): void {
  const { zones, style, current } = f;
  const n = zones.length;
  const e = env.px;
  if (!(area.w > 0 && area.h > 0)) return;
  const gap = n > 1 ? Math.min(Math.max(2 * e, (area.w / n) * (0.1 + clamp(style.gap, 0, 1) * 0.16)), area.w / 2 / (n - 1)) : 0;
  let b = area.h / 1.1;
  let w = (area.w - gap * (n - 1)) / n;
  if (w > 2 * b) w = 2 * b;
  if (w < 0.5 * b) b = w / 0.5;
  const total = n * w + (n - 1) * gap;
  const x0 = area.x + (area.w - total) / 2;
  const bottom = area.y + area.h;
  const rad = (w / 2) * clamp(style.rounding, 0, 1);
  const lc = labelColor(gauge);
  ctx.save();
  for (let i = 0; i < n; i++) {
    const x = x0 + i * (w + gap);
    const h = i === current ? 1.1 * b : b;
    const y = bottom - h;
    const color = zones[i].color;
    const a = ctx.globalAlpha;
    if (i !== current) ctx.globalAlpha = a * 0.35;
    fillRound(ctx, x, y, w, h, rad, withAlpha(color, 0.3));
    let level = 0;
    if (current >= 0 && i < current) level = 1;
    else if (i === current) level = Math.max(MIN_CURRENT_FILL, positionInZone(zones[i], f.value));
    if (level > 0) {
      ctx.save();
      roundRectPath(ctx, x, y, w, h, rad);
      ctx.clip();
      ctx.fillStyle = color;
      ctx.fillRect(x, bottom - level * h, w, level * h);
      ctx.restore();
      if (style.showPointer && i === current) {
        const cap = Math.max(3 * e, Math.min(0.05 * area.h, 0.18 * w));
        ctx.fillStyle = shade(color, 0.55);
        ctx.fillRect(x, Math.max(y, bottom - level * h - cap / 2), w, cap);
      }
    }
    ctx.globalAlpha = a;
    if (labels && numbersRow > 0) {
      const c = i === current ? color : i < current ? withAlpha(lc, 0.7) : withAlpha(lc, 0.4);
      drawStyledText(ctx, String(i + 1), x + w / 2, y - numbersRow / 2, limitShadow({ ...labelFont(gauge), color: c }, q, env), q, { align: 'center', baseline: 'middle' });
    }
    if (labels && rangeRow > 0) {
      const c = withAlpha(lc, i === current ? 0.9 : 0.55);
      drawStyledText(ctx, formatTick(zones[i].from, gauge), x + w / 2, bottom + rangeRow / 2, limitShadow({ ...labelFont(gauge), color: c }, q, env), q, { align: 'center', baseline: 'middle' });
    }
  }
  ctx.restore();
}

export function drawZoneReadout(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const f = zoneFrame(ctx, gauge, env);
  if (!f) return;
  const { r, reading, zones, style, current } = f;
  const e = env.px;
  const pad = 0.08 * Math.min(r.w, r.h);
  const hasZone = current >= 0;
  if (hasZone) {
    ctx.save();
    backgroundPath(ctx, gauge, r);
    ctx.clip();
    ctx.fillStyle = zones[current].color;
    ctx.fillRect(r.x, r.y, 3 * e, r.h);
    ctx.restore();
  }
  const left = r.x + pad + 3 * e;
  const contentW = Math.max(1, r.x + 0.58 * r.w - left);
  let top = r.y + pad;
  const t = Math.max(9 * e, labelSize(gauge) * r.h);
  if (r.h >= 90 * e && titleText(gauge)) {
    const size = drawZoneTitle(ctx, gauge, env, left, top + 0.5 * t, 0.62 * r.w - (left - r.x), t);
    if (size) top += 1.2 * size;
  }
  let zoneLine = '';
  if (hasZone) {
    const z = zones[current];
    let head = `Z${current + 1}`;
    if (style.showLabel && !isDefaultLabel(z)) head += ` · ${z.label}`;
    zoneLine = style.showRange ? `${head} · ${formatTick(z.from, gauge)}–${formatTick(z.to, gauge)}` : head;
  }
  const available = Math.max(0, r.y + r.h - pad - top);
  const unit = unitText(gauge, reading);
  const font = valueFont(gauge);
  let size = Math.min(valueSize(gauge) * r.h, available / (zoneLine ? 1.5 : 0.9));
  const width = (s: number) => measureValueText(ctx, reading.text, font, s, reading.motion) + (unit ? 0.25 * s + textWidth(ctx, unit, font, 0.45 * s) : 0);
  const w0 = width(size);
  if (w0 > contentW && w0 > 0) size *= contentW / w0;
  const blockTop = top + Math.max(0, (available - size * (zoneLine ? 1.5 : 0.9)) / 2);
  const vy = blockTop + 0.45 * size;
  drawValueText(ctx, reading.text, left, vy, font, size, { align: 'left', baseline: 'middle' }, reading.motion);
  if (unit) {
    const vw = measureValueText(ctx, reading.text, font, size, reading.motion);
    drawStyledText(ctx, unit, left + vw + 0.25 * size, vy + 0.2 * size, { ...font, color: labelColor(gauge) }, 0.45 * size, { baseline: 'middle' });
  }
  if (zoneLine) {
    const zf = { ...font, color: zones[current].color };
    const zs = fitTextSize(ctx, zoneLine, zf, Math.max(8 * e, size / 2), contentW);
    drawStyledText(ctx, zoneLine, left, blockTop + 1.2 * size, limitShadow(zf, zs, env), zs, { baseline: 'middle' });
  }
  const n = zones.length;
  const pointer = style.showPointer && hasZone ? Math.min((0.7 * (r.h - 2 * pad)) / n, 0.03 * r.w) : 0;
  const colX = r.x + 0.66 * r.w + pointer;
  const colW = Math.max(0, r.x + 0.96 * r.w - colX);
  const spacing = clamp(style.gap, 0, 1) * 4.5 * e;
  const segH = Math.max(e, Math.min((r.h - 2 * pad) / n - spacing, 0.2 * colW));
  const totalH = n * segH + (n - 1) * spacing;
  const y0 = r.y + (r.h - totalH) / 2;
  const fade = Math.max(0.1, 1 - clamp(style.emphasis, 0, 1) * 1.25);
  ctx.save();
  for (let i = 0; i < n; i++) {
    const y = y0 + (n - 1 - i) * (segH + spacing);
    const color = i === current ? zones[i].color : withAlpha(zones[i].color, fade);
    fillRound(ctx, colX, y, colW, segH, (Math.min(colW, segH) / 2) * clamp(style.rounding, 0, 1), color);
    if (i === current && pointer > 0) {
      ctx.beginPath();
      ctx.moveTo(colX - 0.2 * pointer, y + segH / 2);
      ctx.lineTo(colX - 1.2 * pointer, y + segH / 2 - pointer / 2);
      ctx.lineTo(colX - 1.2 * pointer, y + segH / 2 + pointer / 2);
      ctx.closePath();
      ctx.fillStyle = zones[i].color;
      ctx.fill();
    }
  }
  ctx.restore();
}
