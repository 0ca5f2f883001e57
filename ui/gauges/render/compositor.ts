// Compositing of one gauge: opacity, rotation and the keyframed effects,
// through an offscreen buffer when the gauge must be drawn as one layer.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { setPixelScale } from '../draw/scale';
import { activeClipAt, clipValuesAt } from '../keyframes/clips';
import { renderToBuffer, downsampleBlur } from './buffers';
import { canvasFiltersWork } from './canvasFilters';
import { ANIMATION_CHANNEL_GROUPS, type Effect, type EffectContext, type ShadowSpec } from './effects';
import { gaugeBox } from './gaugeValue';
import type { RenderEnv } from './renderEnv';
import { type DisplayTransform, applyTransform, identityTransform } from './transform';
import { drawVariant } from './variants';

const OPAQUE = 0.999;
const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

function drawBuffered(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, alpha: number, transform: DisplayTransform): void {
  const buffered = renderToBuffer(gauge, env, transform);
  const { region } = buffered;
  ctx.save();
  ctx.globalAlpha = alpha;
  applyTransform(ctx, gaugeBox(gauge, env), transform, !buffered.scaled);
  ctx.drawImage(buffered.canvas as CanvasImageSource, 0, 0, region.w, region.h, region.x, region.y, region.w, region.h);
  ctx.restore();
}

export function drawGauge(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  if (!gauge || !gauge.visible) return;
  setPixelScale(env.px);
  if (gauge.timeline?.enabled) {
    drawWithTimeline(ctx, gauge, env);
    return;
  }
  const opacity = num(gauge.style?.opacity, 1);
  if (!(opacity > 0)) return;
  const alpha = clamp01(opacity);
  const transform = identityTransform(num(gauge.style?.rotationDeg, 0));
  if (alpha < OPAQUE) {
    drawBuffered(ctx, gauge, env, alpha, transform);
    return;
  }
  ctx.save();
  ctx.globalAlpha = alpha;
  applyTransform(ctx, gaugeBox(gauge, env), transform, true);
  drawVariant(ctx, gauge, env);
  ctx.restore();
}

function shadowFilter(s: ShadowSpec): string {
  return `drop-shadow(${s.dx}px ${s.dy}px ${s.blur}px ${s.color})`;
}

export function drawWithTimeline(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const active = activeClipAt(gauge.timeline, env.t, env.duration);
  if (!active) return;
  const { scalars, colors } = clipValuesAt(active.clip, active.localT);
  const inPlay = ANIMATION_CHANNEL_GROUPS.filter((effect) =>
    effect.channels.some((c) => (c.kind === 'scalar' ? c.key in scalars : c.key in colors)));
  const geom = gaugeBox(gauge, env);
  const e: EffectContext = {
    ctx,
    gauge,
    env,
    geom,
    time: env.t,
    localTime: active.localT,
    clip: active.clip,
    value: (key) => (key in scalars ? scalars[key] : undefined),
    color: (key) => (key in colors ? colors[key] : undefined),
  };

  let alpha = num(gauge.style?.opacity, 1);
  for (const effect of inPlay) if (effect.alpha) alpha *= effect.alpha(e);
  if (!(alpha > 0)) return;
  alpha = clamp01(alpha);

  const transform = identityTransform(num(gauge.style?.rotationDeg, 0));
  for (const effect of inPlay) effect.transform?.(e, transform);
  if (![transform.dx, transform.dy, transform.sx, transform.sy, transform.rotDeg].every(Number.isFinite)) return;

  const filters = canvasFiltersWork(ctx);
  let filterText = '';
  let blurSum = 0;
  for (const effect of inPlay) {
    if (filters) {
      const text = effect.filter?.(e) ?? '';
      if (text) filterText = filterText ? `${filterText} ${text}` : text;
    } else if (effect.blurPx) {
      blurSum += effect.blurPx(e);
    }
  }
  let shadow: ShadowSpec | null = null;
  for (const effect of inPlay) {
    const s = effect.shadow?.(e);
    if (s) shadow = s;
  }
  const composites: Effect[] = inPlay.filter((effect) => effect.composite);

  if (!filterText && !(blurSum > 0) && !shadow && composites.length === 0 && alpha >= OPAQUE) {
    ctx.save();
    ctx.globalAlpha = alpha;
    applyTransform(ctx, geom, transform, true);
    drawVariant(ctx, gauge, env);
    ctx.restore();
    return;
  }

  const buffered = renderToBuffer(gauge, env, transform);
  const { region } = buffered;
  const local = { x: 0, y: 0, w: region.w, h: region.h };
  for (const effect of composites) effect.composite!(e, buffered.ctx, local);
  if (blurSum > 0) downsampleBlur(buffered.ctx, local, blurSum);

  ctx.save();
  ctx.globalAlpha = alpha;
  applyTransform(ctx, geom, transform, !buffered.scaled);
  if (shadow || filterText) {
    // Filters and shadows are worked out over the clip; without one a
    // canvas may filter a layer as large as the whole frame.
    const spread = shadow ? Math.abs(shadow.dx) + Math.abs(shadow.dy) + 3 * shadow.blur : 0;
    ctx.beginPath();
    ctx.rect(region.x - spread, region.y - spread, region.w + 2 * spread, region.h + 2 * spread);
    ctx.clip();
  }
  if (shadow && filterText) ctx.filter = `${shadowFilter(shadow)} ${filterText}`;
  else if (filterText) ctx.filter = filterText;
  else if (shadow) {
    ctx.shadowColor = shadow.color;
    ctx.shadowBlur = shadow.blur;
    ctx.shadowOffsetX = shadow.dx;
    ctx.shadowOffsetY = shadow.dy;
  }
  ctx.drawImage(buffered.canvas as CanvasImageSource, 0, 0, region.w, region.h, region.x, region.y, region.w, region.h);
  ctx.restore();
}
