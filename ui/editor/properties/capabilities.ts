// Which inspector sections a gauge gets, from its variant and field.
import type { Gauge } from '../../app/store';
import { type VariantCapabilities, variantCapabilities } from '../../gauges';
import { findUnit } from '../../telemetry/units';
import { isZoned } from './logic/gaugeActions';

export const MAP_VARIANTS: ReadonlySet<string> = new Set(['path', 'pathCompass', 'path3d', 'pathRadar']);

export interface GaugeTraits extends VariantCapabilities {
  map: boolean;
  zoned: boolean;
  valued: boolean;
  textual: boolean;
  pace: boolean;
}

export function gaugeTraits(g: Gauge): GaugeTraits {
  const caps = variantCapabilities(g.variant, g.value.field);
  return {
    ...caps,
    map: MAP_VARIANTS.has(g.variant),
    zoned: isZoned(g),
    valued: !['text', 'image', 'place'].includes(g.variant),
    textual: g.variant === 'text' || g.variant === 'image',
    pace: findUnit(g.value.field, g.value.unit)?.pace === true,
  };
}
