// Opaque video formats have no alpha: the frame is laid on the export's
// background colour, under what is already drawn.
import type { Ctx2D } from '../../gauges/draw/context';

export function fillBehind(ctx: Ctx2D, colour: string, w: number, h: number): void {
  ctx.save();
  ctx.globalCompositeOperation = 'destination-over';
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, w, h);
  ctx.restore();
}
