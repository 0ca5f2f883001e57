import type { Ctx2D } from '../draw/context';
import type { FontStyle } from '../draw/fonts';
import { scalePx } from '../draw/scale';
import { fitTextSize } from '../draw/text';

// A title on one line, or on two when breaking at its first space lets it be
// drawn clearly larger.
export function splitTitle(ctx: Ctx2D, text: string, font: FontStyle, px: number, maxWidth: number): { lines: string[]; px: number } {
  const min = scalePx(9);
  const whole = fitTextSize(ctx, text, font, px, maxWidth);
  const space = text.indexOf(' ');
  if (whole >= 0.75 * px || space < 0) return { lines: [text], px: Math.max(min, whole) };
  const lines = [text.slice(0, space), text.slice(space + 1)];
  const split = Math.min(...lines.map((line) => fitTextSize(ctx, line, font, px, maxWidth)));
  return split > whole ? { lines, px: Math.max(min, split) } : { lines: [text], px: Math.max(min, whole) };
}
