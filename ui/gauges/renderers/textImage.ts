// Static text and pictures.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { scalePx } from '../draw/scale';
import { alignOf, backgroundPath, drawBackground, roundRectPath } from '../draw/shapes';
import { drawStyledText, fitTextSize } from '../draw/text';
import { getImage } from '../images/imageCache';
import { gaugeRect } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';
import { labelColor, labelFont, valueFont, valueSize } from './common';

// A gauge without text shows its title; one whose text was emptied on purpose
// (a layout's backing plate) shows only its background.
export function textLines(gauge: Gauge): string[] {
  const source = typeof gauge.text === 'string' ? gauge.text : typeof gauge.title === 'string' ? gauge.title : '';
  if (source === '') return [];
  return source.split('\n').map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line));
}

export function drawText(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const lines = textLines(gauge);
  if (lines.length === 0) return;
  const pad = 0.08 * Math.min(r.w, r.h);
  const inner = Math.max(1, r.w - 2 * pad);
  const font = valueFont(gauge);
  const want = (r.h / lines.length) * valueSize(gauge);
  const size = Math.min(...lines.map((line) => fitTextSize(ctx, line, font, want, inner)));
  const align = alignOf(gauge, 'center');
  const x = align === 'left' ? r.x + pad : align === 'right' ? r.x + r.w - pad : r.x + r.w / 2;
  const step = 1.2 * size;
  const first = r.y + r.h / 2 - ((lines.length - 1) * step) / 2;
  lines.forEach((line, i) => {
    if (line !== '') drawStyledText(ctx, line, x, first + i * step, font, size, { align, baseline: 'middle' });
  });
}

function imageSize(image: CanvasImageSource): { w: number; h: number } {
  const any = image as { naturalWidth?: number; naturalHeight?: number; width?: number; height?: number };
  const w = any.naturalWidth || Number(any.width) || 0;
  const h = any.naturalHeight || Number(any.height) || 0;
  return { w, h };
}

export function drawImage(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const ref = typeof gauge.imageRef === 'string' ? gauge.imageRef : '';
  if (!ref) {
    if (!env.editing) return;
    const e = env.px;
    ctx.save();
    ctx.setLineDash([5 * e, 4 * e]);
    ctx.lineWidth = 1.5 * e;
    ctx.strokeStyle = labelColor(gauge);
    roundRectPath(ctx, r.x + e, r.y + e, Math.max(0, r.w - 2 * e), Math.max(0, r.h - 2 * e), 0.08 * r.h);
    ctx.stroke();
    ctx.restore();
    const font = labelFont(gauge);
    const px = fitTextSize(ctx, 'Choose image', font, Math.max(scalePx(8), 0.18 * r.h), 0.8 * r.w);
    drawStyledText(ctx, 'Choose image', r.x + r.w / 2, r.y + r.h / 2, font, px, { align: 'center', baseline: 'middle' });
    return;
  }
  const image = getImage(ref);
  if (!image) return;
  const size = imageSize(image);
  if (!(size.w > 0 && size.h > 0)) return;
  const panel = !!gauge.style?.background;
  const inset = panel ? 0.06 * Math.min(r.w, r.h) : 0;
  const bw = Math.max(0, r.w - 2 * inset);
  const bh = Math.max(0, r.h - 2 * inset);
  const k = Math.min(bw / size.w, bh / size.h);
  if (!(k > 0)) return;
  const w = size.w * k;
  const h = size.h * k;
  ctx.save();
  if (panel) {
    backgroundPath(ctx, gauge, r);
    ctx.clip();
  }
  ctx.drawImage(image, r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h);
  ctx.restore();
}
