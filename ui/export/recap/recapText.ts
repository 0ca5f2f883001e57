// Text and easing shared by the recap's scenes.
import type { Ctx2D } from '../../gauges/draw/context';
import { graphemes, textDirection } from '../../gauges/draw/fonts';
import { RECAP_FONT } from './recapConstants';

export const clamp01 = (x: number) => (x <= 0 ? 0 : x >= 1 ? 1 : Number.isFinite(x) ? x : 0);
export const easeOutCubic = (x: number) => 1 - (1 - clamp01(x)) ** 3;

export function recapFont(weight: number, size: number): string {
  return `${weight} ${Math.round(size)}px ${RECAP_FONT}`;
}

export interface TextLook {
  size: number;
  weight: number;
  color: string;
  align?: CanvasTextAlign;
}

export function drawRecapText(ctx: Ctx2D, text: string, x: number, y: number, look: TextLook): void {
  ctx.font = recapFont(look.weight, look.size);
  ctx.fillStyle = look.color;
  ctx.textAlign = look.align ?? 'center';
  ctx.textBaseline = 'alphabetic';
  ctx.direction = textDirection(text);
  ctx.fillText(text, x, y);
}

// Drops graphemes from the end, with an ellipsis, until the text fits.
export function fitText(ctx: Ctx2D, text: string, maxWidth: number, look: TextLook): string {
  ctx.font = recapFont(look.weight, look.size);
  if (ctx.measureText(text).width <= maxWidth) return text;
  const parts = graphemes(text);
  while (parts.length > 1) {
    parts.pop();
    const shortened = `${parts.join('')}…`;
    if (ctx.measureText(shortened).width <= maxWidth) return shortened;
  }
  return `${parts.join('')}…`;
}
