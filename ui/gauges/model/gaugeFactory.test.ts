import { describe, expect, it } from 'vitest';
import { DEFAULT_GAUGE_DEFAULTS, DEFAULT_LOOK, DEFAULT_RESPONSE, type Look } from '../../app/store/projectModel';
import { GAUGE_KINDS } from '../catalogue/gaugeKinds';
import { createGauge, defaultGaugeStyle, newGaugeId } from './gaugeFactory';
import { defaultGaugeSize } from './gaugeSize';
import { applyLook, applyValueDefaults } from './looks';
import { NO_BACKGROUND_VARIANTS, ROUND_VARIANTS, UNTITLED_KINDS } from './variantSets';
import { defaultDecimals, defaultZones } from './zonesAndDecimals';

const LANDSCAPE = 1080 / 1920;
const PORTRAIT = 1920 / 1080;

describe('createGauge', () => {
  it('writes the gauge, style and value keys in order', () => {
    const g = createGauge('staticTitle', 'metric');
    expect(Object.keys(g)).toEqual(['id', 'kind', 'title', 'showTitle', 'visible', 'variant', 'layout', 'style', 'value', 'text']);
    expect(Object.keys(g.style)).toEqual([
      'value', 'label', 'unit', 'icon', 'bar', 'path', 'background', 'opacity', 'cornerRadius', 'rotationDeg',
    ]);
    expect(Object.keys(createGauge('street', 'metric').value)).toEqual([
      'field', 'unit', 'decimals', 'smoothing', 'animation', 'placeEveryM',
    ]);
    expect(g.text).toBe('TITLE');
    expect(g.id).toMatch(/^g_[0-9a-z]+_\d+$/);
    const [a, b] = [newGaugeId(), newGaugeId()];
    expect(Number(b.split('_')[2])).toBe(Number(a.split('_')[2]) + 1);
  });

  it('makes heart-rate zone gauges', () => {
    const g = createGauge('heartRateZones', 'metric');
    expect(g.variant).toBe('zonePills');
    expect(g.style.zoneColors!.map((z) => [z.from, z.to])).toEqual([[95, 114], [114, 133], [133, 152], [152, 171], [171, 190]]);
    expect(g.style.zoneColors![4]).toEqual({ from: 171, to: 190, color: '#e23a64', label: 'ZONE 5' });
    expect([g.value.min, g.value.max]).toEqual([95, 190]);
    expect(g.style.background).toBeNull();
    expect(g.style.zoneStyle).toMatchObject({ gap: 0.45, showPointer: true, showValue: false });
    const h = 0.1;
    expect(g.layout).toMatchObject({ h, w: 0.32 * (h / 0.1) });
  });

  it('makes power a round, borderless-background dial', () => {
    const g = createGauge('power', 'metric', { aspect: LANDSCAPE });
    expect(g.variant).toBe('circular');
    expect(g.style).toMatchObject({ mapShape: 'circle', border: { width: 1.5, color: 'rgba(255,255,255,0.18)' }, background: null });
    expect(g.layout.h).toBeCloseTo(0.22, 12);
    expect(g.layout.w * 1920).toBeCloseTo(g.layout.h * 1080, 9);
  });

  it.each([
    ['speedometer', 'needleDial', LANDSCAPE, 0.1125, 0.2],
    ['bearing', 'mini', LANDSCAPE, 0.16, 0.12],
    ['speedometer', 'mini', PORTRAIT, 0.16 * (16 / 9), 0.12 * (9 / 16)],
    ['speedometer', 'needleDial', PORTRAIT, 0.2, 0.1125],
    ['altitudeVsDistance', 'vsDistance', LANDSCAPE, 0.25, 0.18],
    ['steps', 'activityTrail', LANDSCAPE, 0.16 * 2.7 * (9 / 16), 0.16],
    ['verticalSpeed', 'vario', LANDSCAPE, 0.285 * 0.5 * (9 / 16), 0.285],
    ['slope', 'incline', LANDSCAPE, 0.14 * (9 / 16), 0.14],
    ['heartRateZones', 'zoneReadout', LANDSCAPE, 0.12 * 3 * (9 / 16), 0.12],
    ['heartRateZones', 'zoneArc', PORTRAIT, 0.22, 0.22 * (9 / 16)],
    ['powerZones', 'zonePills', PORTRAIT, 0.1 * (0.34 / 0.1) * (16 / 9), 0.1 * (9 / 16)],
    ['altitude', 'climbProfile', LANDSCAPE, 0.18 * 2.5 * (9 / 16), 0.18],
    ['leanAngle', 'horizon', LANDSCAPE, 0.24 * (4 / 3) * (9 / 16), 0.24],
    ['speedometer', 'mini', NaN, 0.16, 0.12],
  ])('sizes %s as %s for aspect %d', (kind, variant, aspect, w, h) => {
    const s = defaultGaugeSize(kind, variant, aspect);
    expect(s.w).toBeCloseTo(w, 12);
    expect(s.h).toBeCloseTo(h, 12);
  });

  it('gives lap timers no smoothing and no response whatever the defaults', () => {
    const defaults = { ...DEFAULT_GAUGE_DEFAULTS, smoothing: 9, animation: { ...DEFAULT_RESPONSE, type: 'spring' as const } };
    const g = createGauge('lapTimer', 'metric', {}, null, defaults);
    expect(g.value).toMatchObject({ smoothing: 0, decimals: 3, unit: 'lap', interpolate: true });
    expect(g.value.animation.type).toBe('none');
    expect(defaults.animation.type).toBe('spring');
    expect(createGauge('heartRate', 'metric', {}, null, defaults).value.smoothing).toBe(9);
  });

  it.each([
    ['speedometer', 'metric', 3, 'kmh'],
    ['speedometer', 'imperial', 3, 'mph'],
    ['heartRate', 'metric', 0, 'plain'],
    ['distance', 'imperial', 0, 'mi'],
    ['leanAngle', 'metric', 3, 'deg'],
    ['temperature', 'imperial', 0, 'f'],
  ])('gives %s in %s smoothing %d and unit %s without defaults', (kind, system, smoothing, unit) => {
    const g = createGauge(kind, system);
    expect(g.value).toMatchObject({ smoothing, unit });
    expect(g.value).not.toHaveProperty('interpolate');
  });

  it('follows the look and the overrides', () => {
    const look: Look = { ...DEFAULT_LOOK, accent: '#00ff00', shadows: false, textOutline: true, drawers: false, valueFont: 'Mono' };
    const g = createGauge('speedometer', 'metric', { variant: 'tape', title: 'Pace car', showTitle: false, x: 0.1, y: 0.2, h: 0.24, z: 3 }, look);
    expect(g.style.value).toMatchObject({ family: 'Mono', outline: { width: 2, color: 'rgba(0,0,0,0.8)' } });
    expect(g.style.value.shadow).toBeUndefined();
    expect(g.style.bar.fill).toEqual({ type: 'solid', color: '#00ff00' });
    expect(g.style.icon).toEqual({ source: 'builtin', id: 'gauge', color: '#00ff00', size: 0.46 });
    expect(g.style.background).toBeNull();
    expect(g).toMatchObject({ variant: 'tape', title: 'Pace car', showTitle: false });
    expect(g.layout).toEqual({ x: 0.1, y: 0.2, w: 0.32, h: 0.24, z: 3, locked: false });
    expect(createGauge('gpsPath', 'metric', { showTitle: true }).showTitle).toBe(false);
    expect(createGauge('speedometer', 'metric', { variant: 'bogus' }).variant).toBe('mini');
    expect(createGauge('bogus', 'metric').kind).toBe('speedometer');
    expect(createGauge('gps3d', 'metric').style.icon.source).toBe('none');
    expect(createGauge('gps3d', 'metric').value).toMatchObject({ gradientField: 'speed', mapStyle: 'osmDark' });
    expect(defaultGaugeStyle('powerZones').icon.id).toBe('gauge');
    expect(defaultGaugeStyle('speedometer').value.shadow).toEqual({ blur: 0, dx: 0, dy: 2, color: 'rgba(0,0,0,0.65)' });
  });

  it('creates every kind in every variant inside a landscape and a portrait frame', () => {
    for (const aspect of [LANDSCAPE, PORTRAIT]) {
      for (const row of GAUGE_KINDS) {
        for (const variant of row.variants) {
          const g = createGauge(row.kind, 'metric', { variant, aspect, x: 0, y: 0 });
          expect(g.variant).toBe(variant);
          const { w, h } = g.layout;
          expect(w > 0 && w <= 0.95 && h > 0 && h <= 1, `${row.kind}/${variant} ${w}x${h}`).toBe(true);
          if (ROUND_VARIANTS.has(variant)) expect(w / aspect).toBeCloseTo(h, 12);
          expect(g.style.background === null).toBe(NO_BACKGROUND_VARIANTS.has(variant));
          expect(g.showTitle).toBe(!UNTITLED_KINDS.has(row.kind));
        }
      }
    }
  });
});

describe('zones and decimals', () => {
  it.each([
    ['power', undefined, [0, 150, 210, 250, 300, 450]],
    ['hr', { min: 0, max: 1 }, [95, 114, 133, 152, 171, 190]],
    ['cadence', { min: 0, max: 1 }, [0, 0.2, 0.4, 0.6, 0.8, 1]],
    ['cadence', { min: 10, max: 10 }, [0, 20, 40, 60, 80, 100]],
    ['speed', { min: 1, max: 2.3333333 }, [1, 1.267, 1.533, 1.8, 2.067, 2.333]],
    ['speed', undefined, [0, 20, 40, 60, 80, 100]],
  ])('bounds the zones of %s with range %o', (field, range, bounds) => {
    const zones = defaultZones(field, range);
    expect([zones[0].from, ...zones.map((z) => z.to)]).toEqual(bounds);
    expect(zones.map((z) => z.label)).toEqual(['ZONE 1', 'ZONE 2', 'ZONE 3', 'ZONE 4', 'ZONE 5']);
  });

  it.each([['lapTime', 3], ['deltaToBest', 2], ['distanceHome', 2], ['gforce', 2], ['speed', 1], ['hr', 0], ['nope', 0]])(
    'shows %s with %d decimals', (field, decimals) => expect(defaultDecimals(field)).toBe(decimals));
});

describe('looks and value defaults', () => {
  it('restyles solid fills, fonts, shadows and drawers, keeping gradients', () => {
    const g = createGauge('speedometer', 'metric', { variant: 'vsTime' });
    const gradient = { type: 'gradient' as const, gradient: { kind: 'linear' as const, stops: [{ offset: 0, color: '#000' }] } };
    g.style.path.fill = gradient;
    const look: Look = { ...DEFAULT_LOOK, accent: '#123456', shadows: false, textOutline: true, drawers: false, labelFont: 'Serif' };
    applyLook(g.style, look, g.variant);
    expect(g.style.bar.fill).toEqual({ type: 'solid', color: '#123456' });
    expect(g.style.path.fill).toBe(gradient);
    expect(g.style.icon.color).toBe('#123456');
    expect(g.style.value.shadow).toBeUndefined();
    expect(g.style.value.outline).toEqual({ width: 2, color: 'rgba(0,0,0,0.8)' });
    expect(g.style.label.family).toBe('Serif');
    expect(g.style.background).toBeNull();
    applyLook(g.style, DEFAULT_LOOK, g.variant);
    expect(g.style.background).toEqual({ type: 'solid', color: 'rgba(10,12,16,0.55)' });
    const dial = createGauge('power', 'metric');
    applyLook(dial.style, DEFAULT_LOOK, dial.variant);
    expect(dial.style.background).toBeNull();
    expect(() => applyLook({} as never, look, 'mini')).not.toThrow();
  });

  it('replaces smoothing, interpolation and response with copies of the defaults', () => {
    const g = createGauge('speedometer', 'metric');
    const defaults = { smoothing: 7, interpolate: false, showTitle: false, animation: { ...DEFAULT_RESPONSE, responseSec: 1 } };
    applyValueDefaults(g.value, defaults);
    expect(g.value).toMatchObject({ smoothing: 7, interpolate: false, animation: { responseSec: 1 } });
    expect(g.value.animation).not.toBe(defaults.animation);
  });
});
