// One frame of the recap video at time t.
import type { Ctx2D } from '../../gauges/draw/context';
import { RECAP_BG_BOTTOM, RECAP_BG_TOP, RECAP_FADE_SEC, RECAP_SCENES } from './recapConstants';
import { SCENE_DRAW } from './recapScenes';
import { clamp01 } from './recapText';
import type { RecapData } from './recapTypes';

export function sceneAt(t: number) {
  const index = RECAP_SCENES.findIndex((s) => t >= s.start && t < s.end);
  return index < 0 ? null : { ...RECAP_SCENES[index], index };
}

export function sceneOpacity(t: number): number {
  const scene = sceneAt(t);
  if (!scene) return 0;
  const fadeIn = scene.index === 0 ? 1 : clamp01((t - scene.start) / RECAP_FADE_SEC);
  return Math.min(fadeIn, clamp01((scene.end - t) / RECAP_FADE_SEC));
}

export function drawRecapFrame(ctx: Ctx2D, W: number, H: number, t: number, data: RecapData): void {
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  const background = ctx.createLinearGradient(0, 0, 0, H);
  background.addColorStop(0, RECAP_BG_TOP);
  background.addColorStop(1, RECAP_BG_BOTTOM);
  ctx.fillStyle = background;
  ctx.fillRect(0, 0, W, H);
  const scene = sceneAt(t);
  if (scene) {
    ctx.globalAlpha = sceneOpacity(t);
    SCENE_DRAW[scene.name]({ ctx, W, H, k: Math.min(W, H) / 1080, u: t - scene.start, data });
  }
  ctx.restore();
}
