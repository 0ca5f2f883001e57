// Re-applying a look and the project's defaults to existing gauges. Both
// change a copy in place; the caller deep-copies the gauge first.
import { DEFAULT_RESPONSE, type GaugeDefaults, type GaugeStyle, type GaugeValue, type Look } from '../../app/store/projectModel';
import { DEFAULT_VALUE_OUTLINE, DEFAULT_VALUE_SHADOW, DRAWER_COLOR, effectiveLook } from './gaugeFactory';
import { NO_BACKGROUND_VARIANTS } from './variantSets';

// Gradient fills keep their colours; solid ones take the accent.
function accentFill(holder: { fill?: unknown } | null | undefined, accent: string): void {
  const fill = holder?.fill as { type?: unknown } | null | undefined;
  if (holder && fill && typeof fill === 'object' && fill.type === 'solid') holder.fill = { type: 'solid', color: accent };
}

// Styles read from files may lack parts; those are left alone.
export function applyLook(style: GaugeStyle, look: Partial<Look> | null | undefined, variant: string): void {
  if (!style || typeof style !== 'object') return;
  const l = effectiveLook(look);
  accentFill(style.bar, l.accent);
  accentFill(style.path, l.accent);
  if (style.icon && typeof style.icon === 'object') style.icon.color = l.accent;
  const value = style.value;
  if (value && typeof value === 'object') {
    if (l.shadows) value.shadow = { ...DEFAULT_VALUE_SHADOW };
    else delete value.shadow;
    if (l.textOutline) value.outline = { ...DEFAULT_VALUE_OUTLINE };
    else delete value.outline;
    value.family = l.valueFont;
  }
  if (style.label && typeof style.label === 'object') style.label.family = l.labelFont;
  if (!NO_BACKGROUND_VARIANTS.has(variant)) style.background = l.drawers ? { type: 'solid', color: DRAWER_COLOR } : null;
}

export function applyValueDefaults(value: GaugeValue, defaults: GaugeDefaults): void {
  if (!value || typeof value !== 'object' || !defaults) return;
  value.smoothing = defaults.smoothing;
  value.interpolate = defaults.interpolate;
  value.animation = { ...(defaults.animation ?? DEFAULT_RESPONSE) };
}
