// Fills, rounded shapes, background panels and icons.
import type { Fill, Gauge, Zone } from '../../app/store/projectModel';
import { iconRaster } from '../images/iconRaster';
import { getImage } from '../images/imageCache';
import type { Ctx2D, Rect } from './context';
import { pixelScale } from './scale';

const TRANSPARENT = 'rgba(0,0,0,0)';
type Paint = string | CanvasGradient;

// Gradients per fill object and rectangle: the same gauge asks for the same
// paint every frame.
const gradients = new WeakMap<object, { key: string; paint: Paint }>();

const finiteOr = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

export function fillPaint(ctx: Ctx2D, fill: Fill | null | undefined, x: number, y: number, w: number, h: number): Paint {
  if (!fill || typeof fill !== 'object') return TRANSPARENT;
  if (fill.type !== 'gradient') return typeof fill.color === 'string' ? fill.color : TRANSPARENT;
  const def = fill.gradient;
  if (!def || !Array.isArray(def.stops) || ![x, y, w, h].every(Number.isFinite)) return TRANSPARENT;
  const key = `${x}|${y}|${w}|${h}`;
  const known = gradients.get(fill);
  if (known && known.key === key) return known.paint;
  const cx = x + w / 2;
  const cy = y + h / 2;
  let gradient: CanvasGradient;
  if (def.kind === 'radial') {
    gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy, Math.max(w, h) / 2);
  } else {
    const a = (finiteOr(def.angle, 0) * Math.PI) / 180;
    const dx = (Math.cos(a) * w) / 2;
    const dy = (Math.sin(a) * h) / 2;
    gradient = ctx.createLinearGradient(cx - dx, cy - dy, cx + dx, cy + dy);
  }
  for (const stop of def.stops) {
    try {
      gradient.addColorStop(Math.min(1, Math.max(0, finiteOr(stop?.offset, 0))), stop.color);
    } catch {
      // a colour the canvas rejects is left out
    }
  }
  gradients.set(fill, { key, paint: gradient });
  return gradient;
}

export function roundRectPath(ctx: Ctx2D, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  const radius = Math.max(0, Math.min(finiteOr(r, 0), Math.abs(w) / 2, Math.abs(h) / 2));
  if (radius === 0) {
    ctx.rect(x, y, w, h);
    return;
  }
  const sx = Math.sign(w) || 1;
  const sy = Math.sign(h) || 1;
  const rx = radius * sx;
  const ry = radius * sy;
  ctx.moveTo(x + rx, y);
  ctx.lineTo(x + w - rx, y);
  ctx.arcTo(x + w, y, x + w, y + ry, radius);
  ctx.lineTo(x + w, y + h - ry);
  ctx.arcTo(x + w, y + h, x + w - rx, y + h, radius);
  ctx.lineTo(x + rx, y + h);
  ctx.arcTo(x, y + h, x, y + h - ry, radius);
  ctx.lineTo(x, y + ry);
  ctx.arcTo(x, y, x + rx, y, radius);
  ctx.closePath();
}

export function backgroundPath(ctx: Ctx2D, gauge: Gauge, rect: Rect): void {
  const shape = gauge.style?.mapShape;
  if (shape === 'circle') {
    ctx.beginPath();
    ctx.arc(rect.x + rect.w / 2, rect.y + rect.h / 2, Math.max(0, Math.min(rect.w, rect.h) / 2), 0, Math.PI * 2);
  } else if (shape === 'rect') {
    ctx.beginPath();
    ctx.rect(rect.x, rect.y, rect.w, rect.h);
  } else {
    roundRectPath(ctx, rect.x, rect.y, rect.w, rect.h, finiteOr(gauge.style?.cornerRadius, 0) * Math.min(rect.w, rect.h) * 0.5);
  }
}

export function drawBackground(ctx: Ctx2D, gauge: Gauge, rect: Rect): void {
  const background = gauge.style?.background;
  const border = gauge.style?.border;
  const bordered = !!border && finiteOr(border.width, 0) > 0;
  if (!background && !bordered) return;
  backgroundPath(ctx, gauge, rect);
  if (background) {
    ctx.fillStyle = fillPaint(ctx, background, rect.x, rect.y, rect.w, rect.h);
    ctx.fill();
  }
  if (bordered) {
    ctx.strokeStyle = border!.color;
    ctx.lineWidth = border!.width * pixelScale();
    ctx.stroke();
  }
}

export function alignOf(gauge: Gauge, fallback: 'left' | 'center' | 'right'): 'left' | 'center' | 'right' {
  const align = gauge.style?.align;
  return align === 'left' || align === 'center' || align === 'right' ? align : fallback;
}

type Drawable = CanvasImageSource;

function iconImage(gauge: Gauge, size: number): Drawable | null {
  const icon = gauge.style?.icon;
  if (!icon || icon.source === 'none') return null;
  if (icon.source === 'custom' && icon.imageRef) return getImage(icon.imageRef);
  if (!icon.id) return null;
  return iconRaster(icon.id, icon.color, 2 * size) as Drawable | null;
}

export function drawIcon(ctx: Ctx2D, gauge: Gauge, x: number, y: number, size: number, flip = false): boolean {
  if (!(size > 0) || !Number.isFinite(size)) return false;
  const image = iconImage(gauge, size);
  if (!image) return false;
  if (flip) {
    ctx.save();
    ctx.translate(0, 2 * y + size);
    ctx.scale(1, -1);
    ctx.drawImage(image, x, y, size, size);
    ctx.restore();
  } else {
    ctx.drawImage(image, x, y, size, size);
  }
  return true;
}

export function hasIcon(gauge: Gauge): boolean {
  const icon = gauge.style?.icon;
  if (!icon || icon.source === 'none') return false;
  return !!icon.id || (icon.source === 'custom' && !!icon.imageRef);
}

export function drawLeadingIcon(ctx: Ctx2D, gauge: Gauge, rect: Rect, pad: number, flip = false): number {
  if (!hasIcon(gauge)) return rect.x + pad;
  const size = Math.max(0, Math.min(rect.h * finiteOr(gauge.style.icon.size, 0.46), rect.w * 0.26));
  drawIcon(ctx, gauge, rect.x + pad, rect.y + (rect.h - size) / 2, size, flip);
  return rect.x + pad + size + 0.8 * pad;
}

export function zoneAt(zones: readonly Zone[] | null | undefined, value: number | null | undefined): Zone | null {
  if (!zones || zones.length === 0 || value === null || value === undefined || Number.isNaN(value)) return null;
  for (const zone of zones) if (zone.from <= value && value < zone.to) return zone;
  return value < zones[0].from ? zones[0] : zones[zones.length - 1];
}

export function negativeFill(gauge: Gauge): string {
  return gauge.style?.zoneColors?.[0]?.color ?? gauge.style?.label?.color ?? 'rgba(255,255,255,0.72)';
}
