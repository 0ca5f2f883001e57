import { describe, expect, it } from 'vitest';
import { makeTrack, series } from '../../telemetry/testTracks';
import { DISPLAY_CHANNELS } from '../../telemetry/track';
import { CHANNELS, CHANNEL_GROUPS, channelAvailable, channelById, channelGroup, totalAt, totalFor } from './channels';
import { GAUGE_KINDS, gaugeKindDef, kindAvailable } from './gaugeKinds';
import { ICONS, KIND_ICONS, iconForField } from './icons';
import { VARIANT_CAPABILITIES, VARIANT_LABELS, variantCapabilities } from './variants';

describe('catalogue tables', () => {
  it('holds 35 kinds, 41 variants, 37 channels and 27 icons that refer to each other', () => {
    expect(GAUGE_KINDS).toHaveLength(35);
    expect(GAUGE_KINDS.slice(0, 3).map((k) => k.kind)).toEqual(['speedometer', 'pace', 'distance']);
    expect(GAUGE_KINDS.at(-1)!.kind).toBe('custom');
    expect(Object.keys(VARIANT_CAPABILITIES)).toHaveLength(41);
    expect(CHANNELS).toHaveLength(37);
    expect(new Set(CHANNELS.map((c) => c.id))).toEqual(new Set(DISPLAY_CHANNELS));
    expect(CHANNELS.slice(26, 30).map((c) => c.id)).toEqual(['lat', 'lon', 'time', 'heading']);
    expect(CHANNELS.at(-1)!.id).toBe('deltaToBest');
    expect(ICONS).toHaveLength(27);
    const icons = new Set(ICONS.map((i) => i.id));
    for (const k of GAUGE_KINDS) {
      expect(k.variants).toContain(k.defaultVariant);
      for (const v of k.variants) expect(VARIANT_CAPABILITIES, `${k.kind}/${v}`).toHaveProperty(v);
      expect(CHANNELS.map((c) => c.id)).toContain(k.field);
    }
    for (const id of Object.values(KIND_ICONS)) expect(icons.has(id)).toBe(true);
    for (const v of Object.keys(VARIANT_LABELS)) expect(VARIANT_CAPABILITIES).toHaveProperty(v);
  });

  it('builds the variant lists of the kind table', () => {
    const variants = (kind: string) => gaugeKindDef(kind).variants;
    expect(variants('speedometer')).toHaveLength(13);
    expect(variants('speedometer')).not.toContain('positiveNegative');
    expect(variants('distance')).toHaveLength(11);
    expect(variants('altitude').at(-1)).toBe('climbProfile');
    expect(variants('slope').slice(-3)).toEqual(['incline', 'vario', 'tilt']);
    expect(variants('temperature')).toHaveLength(14);
    expect(GAUGE_KINDS.reduce((n, k) => n + k.variants.length, 0)).toBe(284);
    expect(variants('heartRateZones')).toEqual([
      'zonePills', 'zoneReadout', 'zoneBar', 'zoneArc', 'zoneDashboard', 'completion', 'mini', 'circular', 'powerRing',
    ]);
  });

  it('falls back for unknown kinds, variants and channels', () => {
    expect(gaugeKindDef('nope').kind).toBe('speedometer');
    expect(variantCapabilities('nope', 'speed')).toEqual(VARIANT_CAPABILITIES.custom);
    expect(channelById('nope').id).toBe('speed');
    expect(channelGroup('nope')).toBe('Movement');
    expect(channelAvailable(makeTrack(series(3, 1, () => ({ speed: 1 }))), 'nope')).toBe(false);
  });

  it('groups channels', () => {
    expect(CHANNEL_GROUPS).toEqual(['Movement', 'Fitness', 'Motion', 'Position', 'Time']);
    expect([channelGroup('bearing'), channelGroup('hr'), channelGroup('lean'), channelGroup('time'), channelGroup('rpm')])
      .toEqual(['Position', 'Fitness', 'Motion', 'Time', 'Movement']);
  });

  it('reduces capabilities by the field shown', () => {
    expect(variantCapabilities('mini', 'time')).toEqual({
      range: false, sampling: false, easing: false, digitRoll: false, valueText: true, bar: 'none', path: 'none', icon: true, unit: false,
    });
    expect(variantCapabilities('lapDelta', 'deltaToBest')).toMatchObject({ range: true, sampling: false, easing: false, unit: true });
    expect(variantCapabilities('circular', 'speed')).toEqual(VARIANT_CAPABILITIES.circular);
  });

  it('swaps icons by field', () => {
    expect(iconForField('hr')).toBe('heart');
    expect(iconForField('ele')).toBe('mountains');
    expect(iconForField('lat')).toBeNull();
    expect(iconForField('accelX')).toBeNull();
  });
});

describe('availability and totals', () => {
  const ride = makeTrack(series(11, 1, (i) => ({ speed: 5, lat: 45 + i * 1e-4, lon: 7 })), { totals: { calories: 512, steps: NaN } });

  it('answers from the track fields, the g-force fallback and totals', () => {
    expect(channelAvailable(ride, 'gforce')).toBe(true);
    expect(channelAvailable(ride, 'accelLateral')).toBe(true);
    expect(channelAvailable(ride, 'hr')).toBe(false);
    expect(channelAvailable(ride, 'time')).toBe(true);
    expect(channelAvailable(ride, 'calories')).toBe(true);
    expect(channelAvailable(ride, 'steps')).toBe(false);
    expect(channelAvailable(makeTrack(series(3, 1, () => ({ speed: 1 }))), 'gforce')).toBe(false);
    expect(channelAvailable(null, 'time')).toBe(false);
  });

  it('shows static kinds and the clock without a track', () => {
    expect(kindAvailable(gaugeKindDef('staticTitle'))).toBe(true);
    expect(kindAvailable(gaugeKindDef('timeDate'))).toBe(true);
    expect(kindAvailable(gaugeKindDef('heartRate'))).toBe(false);
    expect(kindAvailable(gaugeKindDef('speedometer'), ride)).toBe(true);
  });

  it('spreads a total over the track when asked to', () => {
    const total = totalFor(ride, 'calories')!;
    expect(total).toBe(512);
    expect(totalFor(ride, 'steps')).toBeUndefined();
    expect(totalFor(ride, 'hr')).toBeUndefined();
    expect(totalAt(total, ride, 5, 'linear')).toBe(256);
    expect(totalAt(total, ride, 10, 'linear')).toBe(512);
    expect(totalAt(total, ride, 30, 'linear')).toBe(512);
    expect(totalAt(total, ride, -3, 'linear')).toBe(0);
    expect(totalAt(total, ride, 5, 'static')).toBe(512);
    expect(totalAt(total, makeTrack([], { duration: 0 }), 5, 'linear')).toBe(0);
    expect(totalAt(total, makeTrack([], { duration: 100 }), 50, 'linear')).toBe(256);
    expect(totalAt(NaN, ride, 5, 'linear')).toBe(0);
    const recorded = makeTrack(series(3, 1, () => ({ calories: 10 })), { totals: { calories: 512 } });
    expect(totalFor(recorded, 'calories')).toBeUndefined();
  });
});
