// The default look of most kinds: icon, value with unit, title.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { scalePx } from '../draw/scale';
import { drawBackground, drawLeadingIcon, zoneAt } from '../draw/shapes';
import { drawStyledText, fitTextSize } from '../draw/text';
import { drawValueText, drawValueWithUnit, measureValueText, measureValueWithUnit, unitLayout, valueFont } from '../draw/valueText';
import { gaugeRect, gaugeValue } from '../render/gaugeValue';
import type { RenderEnv } from '../render/renderEnv';

const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

export function drawMini(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const r = gaugeRect(gauge, env);
  if (!(r.w > 0 && r.h > 0)) return;
  drawBackground(ctx, gauge, r);
  const style = gauge.style;
  const pad = 0.14 * r.h;
  const reading = gaugeValue(gauge, env);
  const icon = style?.icon;
  const flip = icon?.source === 'builtin' && icon.id === 'trendUp' && reading.base !== null && reading.base < 0;
  const start = drawLeadingIcon(ctx, gauge, r, pad, flip);

  let shownGauge = gauge;
  const zone = style?.zoneColors?.length ? zoneAt(style.zoneColors, reading.shown ?? reading.base) : null;
  if (zone) shownGauge = { ...gauge, style: { ...style, value: { ...valueFont(gauge), color: zone.color } } };
  const font = valueFont(shownGauge);
  const label = style?.label;

  let valuePx = r.h * num(font.size, 0.42);
  const labelPx = Math.max(scalePx(8), r.h * num(label?.size, 0.16));
  const title = gauge.showTitle && gauge.title && label ? gauge.title.toUpperCase() : '';
  const cy = r.y + (title ? 0.42 : 0.5) * r.h;
  const room = r.x + r.w - pad - start;

  const unitStyle = style?.unit;
  const unitText = unitStyle?.show === false ? '' : reading.unitLabel;
  const inline = !unitStyle || unitStyle.placement === 'inline';
  const measure = inline
    ? measureValueWithUnit(ctx, shownGauge, reading.text, unitText, valuePx, reading.motion)
    : measureValueText(ctx, reading.text, font, valuePx, reading.motion);
  if (measure > room) valuePx = Math.max(scalePx(6), (valuePx * room) / measure);

  const dx = num(unitStyle?.offsetX, 0) * r.w;
  const dy = num(unitStyle?.offsetY, 0) * r.h;
  if (inline) {
    drawValueWithUnit(ctx, shownGauge, reading.text, unitText, start, cy, valuePx, 'left', reading.motion, { dx, dy });
  } else {
    drawValueText(ctx, reading.text, start, cy, font, valuePx, { align: 'left', baseline: 'middle' }, reading.motion);
    if (unitText) {
      const unit = unitLayout(shownGauge, unitText, valuePx);
      drawStyledText(ctx, unitText, start + dx, cy + 0.55 * valuePx + dy, unit.font, unit.px, { align: 'left', baseline: 'middle' });
    }
  }

  if (title && label) {
    const size = Math.max(scalePx(8), Math.min(fitTextSize(ctx, title, label, labelPx, room), 0.5 * valuePx));
    drawStyledText(ctx, title, start, r.y + 0.78 * r.h, label, size, { baseline: 'middle', maxWidth: room });
  }
}
