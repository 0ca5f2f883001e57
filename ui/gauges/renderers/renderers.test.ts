import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { createGauge } from '../model/gaugeFactory';
import { drawVariant } from '../render/variants';
import { frame, useNodeCanvas } from '../render/testing';
import { setTileImageSource } from '../../maps/tileImage';
import type { Track } from '../../telemetry/track';
import { CUSTOM_DEFINITION, emptyTrack, envWith, fullTrack, gaugeAt, inkBounds, nanTrack, sparseTrack } from './testGauges';

beforeAll(() => {
  useNodeCanvas();
  // Map gauges draw offline: every tile fails at once.
  setTileImageSource(() => Promise.reject(new Error('offline')));
});

// px stays 1 on a smaller frame, so sizes below are reference pixels.
const W = 640;
const H = 600;

// The kind each variant is drawn for.
const VARIANTS: Array<[string, string]> = [
  ['mini', 'speedometer'], ['completion', 'power'], ['positiveNegative', 'accelLongitudinal'],
  ['valueInRange', 'accelLateral'], ['vario', 'verticalSpeed'], ['incline', 'slope'], ['activityTrail', 'calories'],
  ['activityTrail', 'steps'], ['circular', 'power'], ['arcDial', 'speedometer'], ['glowingDial', 'speedometer'],
  ['needleDial', 'speedometer'], ['needleDial', 'pace'], ['sportDial', 'speedometer'], ['powerRing', 'powerZones'],
  ['tilt', 'leanAngle'], ['compass', 'bearing'], ['heading', 'bearing'], ['tape', 'bearing'], ['tape', 'distance'],
  ['frictionCircle', 'frictionCircle'], ['gForcePlot', 'frictionCircle'], ['horizon', 'leanAngle'],
  ['zonePills', 'heartRateZones'], ['zoneBar', 'heartRateZones'], ['zoneArc', 'heartRateZones'],
  ['zoneDashboard', 'powerZones'], ['zoneReadout', 'heartRateZones'], ['lapTimer', 'lapTimer'], ['lapDelta', 'lapDelta'],
  ['lapList', 'lapList'], ['text', 'staticTitle'], ['image', 'staticImage'], ['custom', 'custom'],
  ['vsTime', 'heartRate'], ['vsDistance', 'speedometer'], ['scope', 'gforce'], ['trace', 'speedometer'],
  ['climbProfile', 'altitude'], ['path', 'gpsPath'], ['pathCompass', 'gpsPathCompass'], ['pathRadar', 'gpsPath'],
  ['path3d', 'gps3d'], ['place', 'street'],
];

// Sizes in reference pixels; null is the kind's default size.
const SIZES: Array<[string, { w: number; h: number } | null]> = [
  ['default', null], ['8 × 8', { w: 8, h: 8 }], ['20 × 200', { w: 20, h: 200 }], ['400 × 10', { w: 400, h: 10 }],
];

const DATA: Array<[string, () => Track, number]> = [
  ['full', fullTrack, 100], ['no samples', emptyTrack, 100], ['channel missing', sparseTrack, 20], ['NaN', nanTrack, NaN],
];

function placed(variant: string, kind: string, size: { w: number; h: number } | null): Gauge {
  const g = createGauge(kind, 'metric', { variant, aspect: H / W });
  const w = size ? size.w : g.layout.w * W;
  const h = size ? size.h : g.layout.h * H;
  const out = gaugeAt(kind, variant, { x: (W - w) / 2, y: (H - h) / 2, w, h }, W, H);
  if (variant === 'custom') out.custom = CUSTOM_DEFINITION;
  if (variant === 'text') out.text = 'TITLE\nsecond line';
  return out;
}

// Titles and texts keep a minimum size, so tiny gauges may spill a little;
// custom operations may draw up to half a gauge outside it.
const MARGIN = 24;
// Values that keep a minimum size wider than a 20-pixel gauge (the mini
// value stops shrinking at 6 reference pixels, the dashboard's at its label
// size, a place name at 70 % of its size).
const SPILLS_SIDEWAYS = new Set(['mini 20 × 200', 'zoneDashboard 20 × 200', 'place 20 × 200']);

describe('every variant at every size with any data', () => {
  const cases = VARIANTS.flatMap(([variant, kind]) => SIZES.flatMap(([size, box]) => DATA.map(([data, track, t]) => [variant, kind, size, data, box, track, t] as const)));
  it.each(cases)('%s (%s) at %s with %s data draws inside its box', (variant, kind, size, _data, box, track, t) => {
    const g = placed(variant, kind, box);
    const ctx = frame(W, H);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => drawVariant(ctx, g, envWith(track(), t, W, H, { px: 1 }))).not.toThrow();
    errors.mockRestore();
    const ink = inkBounds(ctx, W, H);
    if (!ink) return;
    const x = g.layout.x * W;
    const y = g.layout.y * H;
    const w = g.layout.w * W;
    const h = g.layout.h * H;
    const grow = MARGIN + (variant === 'custom' ? Math.max(w, h) / 2 : 0);
    expect(ink.y0).toBeGreaterThanOrEqual(Math.floor(y - grow));
    if (!SPILLS_SIDEWAYS.has(`${variant} ${size}`)) {
      expect(ink.x0).toBeGreaterThanOrEqual(Math.floor(x - grow));
      expect(ink.x1).toBeLessThanOrEqual(Math.ceil(x + w + grow));
    }
    expect(ink.y1).toBeLessThanOrEqual(Math.ceil(y + h + grow));
  });
});
