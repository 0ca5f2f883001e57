// The looping preview: the full-size frame scaled into a fifth-size canvas
// every animation frame, or held on the title for reduced motion.
import { type RefObject, useEffect } from 'react';
import type { Ctx2D } from '../../gauges/draw/context';
import { drawRecapFrame } from './drawRecapFrame';
import { RECAP_DURATION } from './recapConstants';
import type { RecapData } from './recapTypes';

export const PREVIEW_SCALE = 1 / 5;
export const REDUCED_MOTION_T = 2.55;

export function useRecapPreview(canvas: RefObject<HTMLCanvasElement | null>, data: RecapData, W: number, H: number): void {
  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext('2d') as Ctx2D | null | undefined;
    if (!el || !ctx) return;
    const still = typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
    const started = performance.now();
    let frame = 0;
    const paint = (now: number) => {
      const t = still ? REDUCED_MOTION_T : (((now - started) / 1000) % RECAP_DURATION);
      ctx.setTransform(el.width / W, 0, 0, el.height / H, 0, 0);
      drawRecapFrame(ctx, W, H, t, data);
      if (!still) frame = requestAnimationFrame(paint);
    };
    frame = requestAnimationFrame(paint);
    return () => cancelAnimationFrame(frame);
  }, [canvas, data, W, H]);
}
