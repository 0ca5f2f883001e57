// The current street and area as text, cross-fading when it changes.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D, Rect } from '../../draw/context';
import { alignOf, drawBackground, drawLeadingIcon } from '../../draw/shapes';
import { drawStyledText, ellipsize, fitTextSize } from '../../draw/text';
import { DEFAULT_PLACE_SPACING_M, placeLabelAt } from '../../../telemetry/places';
import { gaugeRect } from '../../render/gaugeValue';
import type { RenderEnv } from '../../render/renderEnv';
import { labelColor, labelFont, titleText, valueFont, valueSize } from '../common';

export const PLACE_FADE_S = 0.3;

function spacing(gauge: Gauge): number {
  const v = gauge.value?.placeEveryM;
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : DEFAULT_PLACE_SPACING_M;
}

export interface PlaceFade {
  from: string;
  to: string;
  // 0 … 1: how far the new label has faded in.
  mix: number;
}

// The label at video time t and, within 0.3 s of a change, the one it replaces.
export function placeFade(labelAt: (videoTime: number) => string, t: number): PlaceFade {
  const now = labelAt(t);
  const before = labelAt(t - PLACE_FADE_S);
  if (before === now) return { from: now, to: now, mix: 1 };
  let lo = t - PLACE_FADE_S;
  let hi = t;
  for (let k = 0; k < 6; k++) {
    const mid = (lo + hi) / 2;
    if (labelAt(mid) === now) hi = mid;
    else lo = mid;
  }
  return { from: before, to: now, mix: Math.max(0, Math.min(1, (t - hi) / PLACE_FADE_S)) };
}

function drawLabel(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, rect: Rect, start: number, label: string, alpha: number): void {
  if (alpha <= 0) return;
  const pad = 0.14 * rect.h;
  const width = Math.max(1, rect.x + rect.w - pad - start);
  const align = alignOf(gauge, 'left');
  const x = align === 'left' ? start : align === 'right' ? start + width : start + width / 2;
  const cut = label.indexOf(' · ');
  const first = label === '' ? '—' : cut >= 0 ? label.slice(0, cut) : label;
  const second = cut >= 0 ? label.slice(cut + 3) : titleText(gauge);
  const vfont = label === '' ? { ...valueFont(gauge), color: labelColor(gauge) } : valueFont(gauge);
  const vpx = rect.h * valueSize(gauge);
  const size = Math.max(0.7 * vpx, fitTextSize(ctx, first, vfont, vpx, width));
  ctx.save();
  ctx.globalAlpha *= alpha;
  drawStyledText(ctx, ellipsize(ctx, first, vfont, size, width), x, rect.y + (second ? 0.4 : 0.5) * rect.h, vfont, size, {
    align, baseline: 'middle', maxWidth: width,
  });
  if (second) {
    const lfont = labelFont(gauge);
    const lpx = Math.max(8 * env.px, vpx / 2);
    const s = fitTextSize(ctx, second, lfont, lpx, width);
    drawStyledText(ctx, ellipsize(ctx, second, lfont, s, width), x, rect.y + 0.76 * rect.h, lfont, s, { align, baseline: 'middle', maxWidth: width });
  }
  ctx.restore();
}

export function drawPlace(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const rect = gaugeRect(gauge, env);
  if (!(rect.w > 0 && rect.h > 0)) return;
  drawBackground(ctx, gauge, rect);
  const start = drawLeadingIcon(ctx, gauge, rect, 0.14 * rect.h);
  const view = env.viewFor(gauge);
  if (!view) {
    drawLabel(ctx, gauge, env, rect, start, '', 1);
    return;
  }
  const every = spacing(gauge);
  const fade = placeFade((t) => placeLabelAt(view.track, view.toTrackTime(t), every), env.t);
  if (fade.mix < 1) drawLabel(ctx, gauge, env, rect, start, fade.from, 1 - fade.mix);
  drawLabel(ctx, gauge, env, rect, start, fade.to, fade.mix);
}
