// Helpers for the renderer's pixel tests in Node.
import { createCanvas } from '@napi-rs/canvas';
import type { Gauge, Timeline } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { createGauge } from '../model/gaugeFactory';
import { nodePixelPlatform } from '../pixels/nodePixels';
import { registerAppFonts } from '../pixels/nodeFonts';
import { setPixelPlatform } from '../pixels/pixelPlatform';
import { makeRenderEnv } from './renderEnv';

export function useNodeCanvas(): void {
  setPixelPlatform(nodePixelPlatform);
  registerAppFonts();
}

export function frame(W = 400, H = 300): Ctx2D {
  return createCanvas(W, H).getContext('2d') as unknown as Ctx2D;
}

export function pixel(ctx: Ctx2D, x: number, y: number): number[] {
  return [...ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data];
}

export function envFor(W = 400, H = 300, t = 1) {
  return makeRenderEnv({ W, H, t, unitSystem: 'metric', duration: 10, sources: [] });
}

// A mini gauge without icon, with a solid panel in the given colour.
export function panelGauge(color: string, layout: Partial<Gauge['layout']>): Gauge {
  const g = createGauge('speedometer', 'metric', { variant: 'mini' });
  g.style.icon = { ...g.style.icon, source: 'none' };
  g.style.background = { type: 'solid', color };
  g.style.value = { ...g.style.value, shadow: undefined };
  g.layout = { ...g.layout, ...layout };
  return g;
}

export function withClip(g: Gauge, channels: Record<string, number | string>, start = 0, end = 10): Gauge {
  const timeline: Timeline = {
    enabled: true,
    clips: [{
      id: 'clip_1',
      start,
      end,
      channels: Object.fromEntries(Object.entries(channels).map(([key, v]) => [key, {
        kind: typeof v === 'number' ? 'scalar' as const : 'color' as const,
        enabled: true,
        keys: [typeof v === 'number' ? { id: `kf_${key}`, t: 0, v, ease: 'linear' } : { id: `kf_${key}`, t: 0, color: v, ease: 'linear' }],
      }])),
    }],
  };
  return { ...g, timeline };
}
