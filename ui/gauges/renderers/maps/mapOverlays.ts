// What map gauges draw over the map: position marker, attribution and title
// pills, and the empty map.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D, Rect } from '../../draw/context';
import type { FontStyle } from '../../draw/fonts';
import { roundRectPath } from '../../draw/shapes';
import { drawStyledText, ellipsize, fitTextSize, textWidth } from '../../draw/text';
import { labelFont, labelSize, titleText } from '../common';
import { mapCornerRadius, mapShapePath } from './routeStyle';

const ATTRIBUTION_FONT: FontStyle = { family: 'Inter Variable', weight: 500, color: 'rgba(255,255,255,0.85)', letterSpacing: 0 };

export function drawPositionMarker(ctx: Ctx2D, x: number, y: number, r: number, heading: number | null, color: string, scale: number): void {
  ctx.save();
  ctx.beginPath();
  ctx.arc(x, y, 1.8 * r, 0, Math.PI * 2);
  ctx.fillStyle = 'rgba(255,255,255,0.25)';
  ctx.fill();
  ctx.beginPath();
  if (heading === null) {
    ctx.arc(x, y, r, 0, Math.PI * 2);
  } else {
    const d = 0.85 * r;
    ctx.translate(x, y);
    ctx.rotate(heading);
    ctx.moveTo(0, -2 * d);
    ctx.lineTo(-1.2 * d, 1.4 * d);
    ctx.lineTo(0, 0.6 * d);
    ctx.lineTo(1.2 * d, 1.4 * d);
    ctx.closePath();
  }
  ctx.fillStyle = color;
  ctx.fill();
  ctx.strokeStyle = 'rgba(0,0,0,0.6)';
  ctx.lineWidth = 1.5 * scale;
  ctx.lineJoin = 'round';
  ctx.stroke();
  ctx.restore();
}

function pill(ctx: Ctx2D, x: number, y: number, w: number, h: number, fill: string): void {
  roundRectPath(ctx, x, y, w, h, h / 2);
  ctx.fillStyle = fill;
  ctx.fill();
}

// Sizes are worked out in reference pixels and then scaled, so a 4K export
// shows the same pill as the 1080p preview.
export function drawAttribution(ctx: Ctx2D, gauge: Gauge, rect: Rect, text: string, scale: number): void {
  if (!text) return;
  const size = Math.max(8, Math.min(11, (0.045 * rect.h) / scale)) * scale;
  const pad = 0.45 * size;
  const h = size + 4 * scale;
  if (gauge.style?.mapShape === 'circle') {
    const R = Math.min(rect.w, rect.h) / 2;
    const cx = rect.x + rect.w / 2;
    const cy = rect.y + rect.h / 2;
    const yMid = cy + 0.78 * R - h / 2;
    const edge = yMid + h / 2 - cy;
    const room = 2 * Math.sqrt(Math.max(0, R * R - edge * edge)) - 2 * pad;
    const s = Math.max(6 * scale, fitTextSize(ctx, text, ATTRIBUTION_FONT, size, Math.max(1, room)));
    const w = textWidth(ctx, text, ATTRIBUTION_FONT, s) + 2 * pad;
    const ph = s + 4 * scale;
    pill(ctx, cx - w / 2, yMid - ph / 2, w, ph, 'rgba(0,0,0,0.45)');
    drawStyledText(ctx, text, cx + w / 2 - pad, yMid, ATTRIBUTION_FONT, s, { align: 'right', baseline: 'middle' });
    return;
  }
  const inset = mapCornerRadius(gauge, rect) * (1 - 1 / Math.SQRT2) + 3 * scale;
  const room = Math.max(1, rect.w - 2 * inset - 2 * pad);
  const full = textWidth(ctx, text, ATTRIBUTION_FONT, size);
  const s = Math.max(scale, full > room ? (size * room) / full : size);
  const w = textWidth(ctx, text, ATTRIBUTION_FONT, s) + 2 * 0.45 * s;
  const ph = s + 4 * scale;
  const right = rect.x + rect.w - inset;
  const bottom = rect.y + rect.h - inset;
  pill(ctx, right - w, bottom - ph, w, ph, 'rgba(0,0,0,0.45)');
  drawStyledText(ctx, text, right - 0.45 * s, bottom - ph / 2, ATTRIBUTION_FONT, s, { align: 'right', baseline: 'middle' });
}

export function drawMapTitle(ctx: Ctx2D, gauge: Gauge, rect: Rect, reserveRight: number, scale: number): void {
  const title = titleText(gauge);
  if (!title) return;
  const font = labelFont(gauge);
  const m = Math.min(rect.w, rect.h);
  const size = Math.max(9 * scale, labelSize(gauge) * m * 0.32);
  const pad = 0.55 * size;
  const ph = 1.6 * size;
  if (gauge.style?.mapShape === 'circle') {
    const R = m / 2;
    const cx = rect.x + rect.w / 2;
    const cy = rect.y + rect.h / 2 - 0.72 * R;
    const dy = 0.72 * R;
    const room = Math.max(1, 0.85 * 2 * Math.sqrt(Math.max(0, R * R - dy * dy)) - 2 * pad);
    const s = Math.max(6 * scale, fitTextSize(ctx, title, font, size, room));
    const text = ellipsize(ctx, title, font, s, room);
    const w = textWidth(ctx, text, font, s) + 2 * pad;
    pill(ctx, cx - w / 2, cy - ph / 2, w, ph, 'rgba(0,0,0,0.4)');
    drawStyledText(ctx, text, cx, cy, font, s, { align: 'center', baseline: 'middle' });
    return;
  }
  const x = rect.x + 0.04 * rect.w;
  const y = rect.y + 0.06 * rect.h + 0.7 * size;
  const room = Math.max(1, rect.w - 0.08 * rect.w - reserveRight - 2 * pad);
  const s = Math.max(6 * scale, fitTextSize(ctx, title, font, size, room));
  const text = ellipsize(ctx, title, font, s, room);
  const w = textWidth(ctx, text, font, s) + 2 * pad;
  pill(ctx, x, y - ph / 2, w, ph, 'rgba(0,0,0,0.4)');
  drawStyledText(ctx, text, x + pad, y, font, s, { baseline: 'middle' });
}

export function drawEmptyMap(ctx: Ctx2D, gauge: Gauge, rect: Rect, scale: number): void {
  ctx.save();
  mapShapePath(ctx, gauge, rect);
  ctx.fillStyle = 'rgba(10,12,16,0.4)';
  ctx.fill();
  ctx.restore();
  const font = labelFont(gauge);
  drawStyledText(ctx, '--', rect.x + rect.w / 2, rect.y + rect.h / 2, font, Math.max(9 * scale, 0.14 * Math.min(rect.w, rect.h)), {
    align: 'center', baseline: 'middle',
  });
}
