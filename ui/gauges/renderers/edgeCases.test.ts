import { beforeAll, describe, expect, it } from 'vitest';
import type { Gauge, Zone } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { dialAngle } from './dialHelpers';
import { frame, pixel, useNodeCanvas } from '../render/testing';
import { gaugeValue } from '../render/gaugeValue';
import { drawVariant } from '../render/variants';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { Sample, Track } from '../../telemetry/track';
import { inclineAngle, percentText } from './bars';
import { dialFraction, dialZone } from './dialHelpers';
import { needleScale, stepValues } from './dials';
import { compassPoint, headingText } from './motion';
import { envWith, gaugeAt, recordTexts } from './testGauges';
import { zoneEmphasis, zoneIndex, zoneLabel } from './zoneHelpers';
import { zoneAt } from '../draw/shapes';

beforeAll(useNodeCanvas);

const W = 1200;
const H = 1080;
const ORANGE = [255, 126, 51];

function constant(values: Partial<Sample>, laps?: Track['laps']): Track {
  return makeTrack(series(21, 1, () => values), laps ? { laps } : {});
}

function drawn(g: Gauge, track: Track | null, t = 10, extra: { editing?: boolean } = {}) {
  const ctx = frame(W, H);
  const texts = recordTexts(() => drawVariant(ctx, g, envWith(track, t, W, H, { px: 1, ...extra })));
  return { ctx, texts };
}

const near = (a: number[], b: number[], tol = 40) => a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= tol);
const isInk = (p: number[]) => p[3] > 24;

function gauge(kind: string, variant: string, box = { x: 100, y: 100, w: 400, h: 120 }, change?: (g: Gauge) => void): Gauge {
  const g = gaugeAt(kind, variant, box, W, H);
  g.style.background = null;
  g.style.border = undefined;
  change?.(g);
  return g;
}

describe('bars', () => {
  it.each([
    [0.4, false],
    [100, true],
  ])('a completion bar at %s %% of its range fills its ends: %s', (value, full) => {
    const g = gauge('power', 'completion', undefined, (x) => {
      x.value.field = 'power';
      x.value.min = 0;
      x.value.max = 100;
    });
    const { ctx } = drawn(g, constant({ power: value }));
    const h = Math.min(120 * 0.25, 400 * 0.07);
    const y = 100 + 120 - h - 120 * 0.08 + h / 2;
    const left = pixel(ctx, 100 + 16 + h / 2, y);
    const right = pixel(ctx, 100 + 400 - 16 - h / 2, y);
    expect(near(left, ORANGE)).toBe(full);
    expect(near(right, ORANGE)).toBe(full);
  });

  it('positive/negative over −2..5 takes 5 as full scale on both sides', () => {
    const probe = (value: number) => {
      const g = gauge('accelLongitudinal', 'positiveNegative', undefined, (x) => {
        x.value.field = 'grade';
        x.value.unit = 'plain';
        x.value.min = -2;
        x.value.max = 5;
      });
      const { ctx } = drawn(g, constant({ grade: value }));
      const h = Math.min(120 * 0.25, 400 * 0.07);
      const y = 100 + 120 - h - 120 * 0.08 + h / 2;
      return [pixel(ctx, 100 + 16 + h, y), pixel(ctx, 100 + 400 - 16 - h, y)];
    };
    const [leftFull] = probe(-5);
    const [, rightFull] = probe(5);
    const [leftPart] = probe(-2);
    expect(near(leftFull, ORANGE)).toBe(true);
    expect(near(rightFull, ORANGE)).toBe(true);
    expect(near(leftPart, ORANGE)).toBe(false);
  });

  it('a slider without a value shows "--" in the middle', () => {
    const g = gauge('accelLateral', 'valueInRange');
    const { texts } = drawn(g, constant({ temp: 1 }));
    const dash = texts.find((t) => t.text === '--')!;
    const unit = texts.find((t) => t.text === 'g')!;
    expect(dash.x).toBeLessThan(300);
    expect(unit.x).toBeGreaterThan(300);
    expect(300 - dash.x).toBeLessThan(60);
  });

  it('a vario value below its 0..10 range draws no fill', () => {
    const g = gauge('verticalSpeed', 'vario', { x: 100, y: 100, w: 200, h: 400 }, (x) => {
      x.value.field = 'grade';
      x.value.unit = 'plain';
      x.value.min = 0;
      x.value.max = 10;
    });
    const { ctx } = drawn(g, constant({ grade: -1 }));
    const bar = pixel(ctx, 100 + 0.3 * 200, 100 + 0.8 * 400);
    expect(isInk(bar)).toBe(true);
    expect(near(bar, ORANGE)).toBe(false);
    expect(near(bar, [59, 130, 196])).toBe(false);
  });

  it.each([
    [10, 17.1],
    [25, 35],
    [-25, -35],
  ])('an incline of %s %% is drawn at %s°', (grade, degrees) => {
    expect((inclineAngle(grade) * 180) / Math.PI).toBeCloseTo(degrees, 1);
  });

  it.each([
    [10, 17.1, 35],
    [25, 35, 42],
  ])('the incline wedge at %s %% rises at %s°, not %s°', (grade, drawnAt, not) => {
    const box = { x: 100, y: 100, w: 300, h: 600 };
    const g = gauge('slope', 'incline', box, (x) => void (x.showTitle = false));
    const { ctx } = drawn(g, constant({ grade }));
    const pad = 0.08 * 300;
    const baseline = 100 + 600 - pad;
    const x1 = 100 + 300 - pad;
    const L = 300 - 2 * pad;
    const at = (deg: number) => pixel(ctx, x1 - L / 4, baseline - Math.tan((deg * Math.PI) / 180) * (0.75 * L));
    expect(near(at(drawnAt), ORANGE, 60)).toBe(true);
    expect(near(at(not), ORANGE, 60)).toBe(false);
  });

  it.each([
    [0.29, '29%'],
    [0.526, '52%'],
    [0.57, '57%'],
    [null, '--'],
  ])('activity percentage of %s is %s', (f, text) => {
    expect(percentText(f)).toBe(text);
  });

  it('steps at 50 % fill six feet and leave the rest empty', () => {
    const box = { x: 100, y: 100, w: 540, h: 200 };
    const g = gauge('steps', 'activityTrail', box, (x) => {
      x.value.min = 0;
      x.value.max = 1000;
    });
    const { ctx, texts } = drawn(g, constant({ steps: 500 }));
    const pad = 0.1 * 200;
    const ax = 100 + 0.54 * 540;
    const aw = 0.46 * 540 - pad;
    const ay = 100 + pad;
    const ah = 0.64 * 200;
    const foot = (i: number) => {
      const pair = Math.floor(i / 2);
      const cx = ax + ((pair + 0.5) / 6) * aw + (i % 2 ? 0.18 : -0.18) * (aw / 6);
      const cy = ay + (i % 2 ? 0.72 : 0.34) * ah - 0.025 * ah * pair;
      return pixel(ctx, cx, cy);
    };
    for (let i = 0; i < 6; i++) expect(near(foot(i), ORANGE)).toBe(true);
    for (let i = 6; i < 12; i++) expect(near(foot(i), ORANGE)).toBe(false);
    expect(texts.some((t) => t.text === '50%')).toBe(true);
  });
});

function ringPixel(ctx: Ctx2D, g: Gauge, f: number, inset: (r: number) => number) {
  const cx = (g.layout.x + g.layout.w / 2) * W;
  const cy = (g.layout.y + g.layout.h / 2) * H;
  const r = (Math.min(g.layout.w * W, g.layout.h * H) / 2);
  const v = inset(r);
  const a = dialAngle(f);
  return pixel(ctx, cx + v * Math.cos(a), cy + v * Math.sin(a));
}

describe('dials', () => {
  const box = { x: 100, y: 100, w: 400, h: 400 };
  const ring = (r: number) => r - (r * 0.16) / 2 - 1;

  it('a circular gauge at 0 draws only its track', () => {
    const g = gauge('speedometer', 'circular', box, (x) => {
      x.value.min = 0;
      x.value.max = 10;
    });
    const { ctx } = drawn(g, constant({ speed: 0 }));
    expect(isInk(ringPixel(ctx, g, 0.5, ring))).toBe(true);
    expect(near(ringPixel(ctx, g, 0.5, ring), ORANGE)).toBe(false);
  });

  it('a circular gauge over −1..1 at −0.5 fills from the top to the left', () => {
    const g = gauge('slope', 'circular', box, (x) => {
      x.value.min = -1;
      x.value.max = 1;
    });
    const { ctx } = drawn(g, constant({ grade: -0.5 }));
    expect(near(ringPixel(ctx, g, 0.375, ring), ORANGE)).toBe(true);
    expect(near(ringPixel(ctx, g, 0.625, ring), ORANGE)).toBe(false);
    expect(near(ringPixel(ctx, g, 0.2, ring), ORANGE)).toBe(false);
  });

  it('a glowing dial of 12 segments lights exactly 6 at half way', () => {
    const g = gauge('speedometer', 'glowingDial', box, (x) => {
      x.value.min = 0;
      x.value.max = 10;
      x.style.ticks = { length: 0.5, thickness: 0.5, count: 12 };
    });
    const { ctx } = drawn(g, constant({ speed: 5 / 3.6 * 3.6 / 3.6 * 3.6 }));
    const M = (200 * 0.14);
    const lit = Array.from({ length: 12 }, (_, i) => near(ringPixel(ctx, g, (i + 0.5) / 12, (r) => r - M / 2 - 0.06 * r), ORANGE, 60));
    expect(lit.filter(Boolean).length).toBe(6);
    expect(lit.slice(0, 6).every(Boolean)).toBe(true);
  });

  it('a needle dial over 0..37 km/h becomes 0..40 by fives, or keeps 0..37 when both ends are set', () => {
    const auto = gauge('speedometer', 'needleDial', box);
    const env = envWith(constant({ speed: 37 / 3.6 }), 10, W, H, { px: 1 });
    auto.value.max = 37 / 3.6;
    const fixed = gauge('speedometer', 'needleDial', box, (x) => {
      x.value.min = 0;
      x.value.max = 37 / 3.6;
    });
    expect(needleScale({ ...auto, value: { ...auto.value, max: undefined } }, envWith(constant({ speed: 0 }), 10, W, H, { px: 1 })).step).toBeGreaterThan(0);
    const a = needleScale(fixed, env);
    expect([a.lo, Number(a.hi.toFixed(6)), a.step]).toEqual([0, 37, 5]);
    const { texts } = drawn(fixed, constant({ speed: 20 / 3.6 }));
    const labels = texts.map((t) => t.text).filter((t) => /^\d+$/.test(t) && t !== '20');
    expect(labels.length).toBeGreaterThan(0);
    expect(labels.every((t) => Number(t) % 5 === 0 && Number(t) <= 37)).toBe(true);
    const widened = gauge('speedometer', 'needleDial', box, (x) => void (x.value.min = 0));
    const trackTo37 = makeTrack(series(21, 1, (i) => ({ speed: (i / 20) * (37 / 3.6) / 1.1 })));
    const b = needleScale(widened, envWith(trackTo37, 10, W, H, { px: 1 }));
    expect([b.lo, b.hi, b.step]).toEqual([0, 40, 5]);
  });

  it('a pace needle dial puts faster paces to the right and never labels 0:00', () => {
    const g = gauge('pace', 'needleDial', box, (x) => {
      x.value.min = 2;
      x.value.max = 5;
    });
    const { texts } = drawn(g, constant({ speed: 3 }));
    const labels = texts.filter((t) => /^\d+:\d\d$/.test(t.text) && t.size < 60);
    expect(labels.some((t) => t.text === '0:00')).toBe(false);
    const toSeconds = (s: string) => Number(s.split(':')[0]) * 60 + Number(s.split(':')[1]);
    const sorted = [...labels].sort((a, b) => a.x - b.x);
    expect(toSeconds(sorted[0].text)).toBeGreaterThan(toSeconds(sorted[sorted.length - 1].text));
  });

  it.each([
    ['a user range far from zero', 1e17, 1e17 + 32, 5],
    ['an ordinary range', 0, 40, 5],
  ])('needle ticks over %s end by count', (_what, lo, hi, step) => {
    const values = stepValues(lo, hi, step);
    expect(values.length).toBeLessThanOrEqual(200);
    expect(values.length).toBeGreaterThan(0);
  });

  it('pace fractions order the two paces and read a range end below the stop speed as that speed', () => {
    const g = gauge('pace', 'needleDial', box);
    expect(dialFraction(g, 5, 2, 5)).toBeCloseTo(1, 6);
    expect(dialFraction(g, 2, 2, 5)).toBeCloseTo(0, 6);
    expect(dialFraction(g, 2, 5, 2)).toBeCloseTo(0, 6);
    const f = dialFraction(g, 3, 0, 5, 0.8);
    expect(Number.isFinite(f) && f > 0 && f < 1).toBe(true);
  });

  it('a power ring on a zone kind colours its arc by the current zone', () => {
    const g = gauge('powerZones', 'powerRing', box);
    const { ctx } = drawn(g, constant({ power: 320 }));
    const zone = [226, 58, 100];
    const cx = 300;
    const cy = 300;
    const m = 0.82 * 200;
    const deg = 225 + 270 * 0.1;
    const p = pixel(ctx, cx + m * Math.sin((deg * Math.PI) / 180), cy - m * Math.cos((deg * Math.PI) / 180));
    expect(near(p, zone)).toBe(true);
  });

  it('a tilt over 0..45 fills from the arc\'s left end', () => {
    const g = gauge('leanAngle', 'tilt', box, (x) => {
      x.value.min = 0;
      x.value.max = 45;
    });
    const { ctx } = drawn(g, constant({ lean: 20 }));
    const pad = 0.06 * 400;
    const R = Math.min(200 - pad, (400 - 2 * pad) / 1.5);
    const cy = 300 + 0.25 * R;
    const ring = R - (0.1 * R) / 2;
    const at = (deg: number) => pixel(ctx, 300 + ring * Math.cos((deg * Math.PI) / 180), cy + ring * Math.sin((deg * Math.PI) / 180));
    expect(near(at(-210 + 240 * 0.1), ORANGE)).toBe(true);
    expect(near(at(-210 + 240 * 0.8), ORANGE)).toBe(false);
  });

  it('dial zones read gappy and unordered zones as zoneAt does', () => {
    const zones: Zone[] = [
      { from: 50, to: 60, color: 'a', label: '' },
      { from: 0, to: 10, color: 'b', label: '' },
      { from: 20, to: 30, color: 'c', label: '' },
    ];
    for (const v of [-5, 5, 15, 25, 55, 70]) expect(dialZone(zones, v)).toBe(zoneAt(zones, v));
  });
});

describe('heading and motion', () => {
  it.each([
    [44.6, '45°', 'NE'],
    [337.5, '338°', 'N'],
    [359.6, '0°', 'N'],
    [-90, '270°', 'W'],
  ])('a heading of %s reads %s with %s', (h, text, point) => {
    expect(headingText(h)).toBe(text);
    expect(compassPoint(h)).toBe(point);
  });

  it('a bearing tape at 358° shows N two degrees right of the pointer', () => {
    const box = { x: 100, y: 100, w: 720, h: 120 };
    const g = gauge('bearing', 'tape', box, (x) => void (x.showTitle = false));
    const { texts } = drawn(g, constant({ heading: 358, lat: 45, lon: 7 }));
    void texts;
    const bearing = makeTrack(series(21, 1, (i) => ({ lat: 45 + i * 0.0001 * Math.cos((358 * Math.PI) / 180), lon: 7 + i * 0.0001 * Math.sin((358 * Math.PI) / 180) / Math.cos((45 * Math.PI) / 180) })));
    const drawnTape = drawn(g, bearing);
    const north = drawnTape.texts.find((t) => t.text === 'N')!;
    expect(north).toBeDefined();
    const reading = gaugeValue(g, envWith(bearing, 10, W, H, { px: 1 }));
    expect(north.x).toBeCloseTo(100 + 360 + (360 - reading.converted!) * (720 / 360), 0);
    for (const t of drawnTape.texts.filter((t) => t.size < 30)) {
      expect(t.x).toBeGreaterThan(100);
      expect(t.x).toBeLessThan(820);
    }
  });

  it('a friction circle with only a g-force channel shows the magnitude and no dot', () => {
    const box = { x: 100, y: 100, w: 300, h: 400 };
    const g = gauge('frictionCircle', 'frictionCircle', box);
    const { texts } = drawn(g, constant({ gforce: 1.25 }));
    expect(texts.some((t) => t.text === '1.25')).toBe(true);
  });

  it('an acceleration beyond the full scale puts the dot on the rim, not outside it', () => {
    const box = { x: 100, y: 100, w: 400, h: 400 };
    const g = gauge('frictionCircle', 'gForcePlot', box, (x) => {
      x.value.max = 1;
      x.showTitle = false;
      x.style.value = { ...x.style.value, show: false };
    });
    const track = makeTrack(series(41, 0.5, () => ({ lateralG: 5, longitudinalG: 0 }) as Partial<Sample>));
    const { ctx } = drawn(g, track);
    const pad = 0.06 * 400;
    const R = 200 - pad;
    let outer = 0;
    for (let x = 300 + R + 8; x < 500; x++) if (pixel(ctx, x, 300)[3] > 200) outer++;
    expect(outer).toBe(0);
  });

  it('a horizon at a lean of 30° reads with a leading plus sign', () => {
    const g = gauge('leanAngle', 'horizon', { x: 100, y: 100, w: 400, h: 300 });
    const { texts } = drawn(g, constant({ lean: 30 }));
    expect(texts.some((t) => t.text === '+30°')).toBe(true);
  });

  it('a heading passing north rolls its digits at its real, slow rate', () => {
    const g = gauge('bearing', 'compass', { x: 100, y: 100, w: 300, h: 300 }, (x) => {
      x.value.field = 'heading';
      x.value.animation = { ...x.value.animation, type: 'none', motion: true };
    });
    const track = makeTrack(series(21, 1, (i) => ({ heading: (350 + i) % 360 })));
    const reading = gaugeValue(g, envWith(track, 10, W, H, { px: 1 }));
    expect(reading.motion!.intensity).toBeLessThan(0.01);
  });
});

describe('zones', () => {
  const zones: Zone[] = [95, 114, 133, 152, 171].map((from, i) => ({ from, to: [114, 133, 152, 171, 190][i], color: '#000', label: `ZONE ${i + 1}` }));

  it.each([
    [114, 1],
    [113.99, 0],
    [50, 0],
    [500, 4],
    [null, -1],
    [NaN, -1],
  ])('a heart rate of %s is in zone index %s', (v, i) => {
    expect(zoneIndex(zones, v as number | null)).toBe(i);
  });

  it.each([
    ['zone 3', 'ZONE 3'],
    ['  Zone3 ', 'ZONE 3'],
    ['', 'ZONE 3'],
    ['Tempo', 'Tempo'],
  ])('the third zone labelled %j is shown as %s', (label, shown) => {
    expect(zoneLabel({ from: 0, to: 1, color: '#000', label }, 2)).toBe(shown);
  });

  it('emphasis near a boundary is shared with the neighbour', () => {
    const w = zoneEmphasis(zones, 152.5);
    expect(w[3]).toBeGreaterThan(0.5);
    expect(w[3]).toBeLessThan(1);
    expect(w[2]).toBeCloseTo(1 - w[3], 9);
    expect(zoneEmphasis(zones, 160)).toEqual([0, 0, 0, 1, 0]);
  });

  it('a heart-rate zone gauge without zone colours uses 95..190', () => {
    const g = gauge('heartRate', 'zoneReadout', { x: 100, y: 100, w: 480, h: 160 }, (x) => void (x.style.zoneColors = undefined));
    const { texts } = drawn(g, constant({ hr: 140 }));
    expect(texts.some((t) => t.text === 'Z3')).toBe(true);
  });

  it('a zone readout with a named zone writes Z3 · Tempo', () => {
    const g = gauge('heartRateZones', 'zoneReadout', { x: 100, y: 100, w: 480, h: 160 }, (x) => {
      x.style.zoneColors = zones.map((z, i) => (i === 2 ? { ...z, label: 'Tempo' } : z));
    });
    const { texts } = drawn(g, constant({ hr: 140 }));
    expect(texts.some((t) => t.text === 'Z3 · Tempo')).toBe(true);
  });

  it('a dashboard 100 pixels tall switches to the compact layout', () => {
    const g = gauge('powerZones', 'zoneDashboard', { x: 100, y: 100, w: 600, h: 100 }, (x) => {
      x.style.zoneStyle = { ...x.style.zoneStyle!, showValue: true };
    });
    const { texts } = drawn(g, constant({ power: 230 }));
    expect(texts.some((t) => t.text.includes('INTO ZONE'))).toBe(false);
    const tall = drawn({ ...g, layout: { ...g.layout, h: 400 / H } }, constant({ power: 230 }));
    expect(tall.texts.some((t) => t.text === '50% INTO ZONE')).toBe(true);
  });
});

describe('laps, text and images', () => {
  const laps = [
    { index: 1, startT: 0, endT: 4, duration: 4, isComplete: true },
    { index: 2, startT: 4, endT: 7, duration: 3, isComplete: true },
    { index: 3, startT: 7, endT: 11, duration: 4, isComplete: true },
    { index: 4, startT: 11, endT: 15, duration: 4, isComplete: true },
    { index: 5, startT: 15, endT: 20, duration: 5, isComplete: true },
  ];

  it('a lap timer on a track without laps shows NO LAPS, a dim placeholder and LAST -:--', () => {
    const g = gauge('lapTimer', 'lapTimer', { x: 100, y: 100, w: 400, h: 200 });
    const { texts } = drawn(g, constant({ speed: 3 }));
    const shown = texts.map((t) => t.text);
    expect(shown).toContain('NO LAPS');
    expect(shown).toContain('LAST -:--');
    expect(texts.find((t) => t.text === '-:--.---')?.color).toBe('rgba(255,255,255,0.45)');
  });

  it('a delta of −0.004 s with two decimals is in the value colour and fills no bar', () => {
    const g = gauge('lapDelta', 'lapDelta', { x: 100, y: 100, w: 400, h: 200 });
    const { ctx, texts } = drawn(g, constant({ deltaToBest: -0.004 }));
    const text = texts.find((t) => t.text.startsWith('0.00'))!;
    expect(text.color).toBe('#ffffff');
    const bh = 0.5 * 200 * 0.25;
    const by = 100 + 200 - 20 - bh / 2;
    expect(near(pixel(ctx, 300 - 40, by), [52, 211, 153])).toBe(false);
    expect(near(pixel(ctx, 300 + 40, by), [248, 113, 113])).toBe(false);
  });

  it('a lap list keeps the most recent laps and the best lap its colour', () => {
    const g = gauge('lapList', 'lapList', { x: 100, y: 100, w: 200, h: 130 });
    const { texts } = drawn(g, makeTrack(series(21, 1, () => ({ speed: 3 })), { laps }), 20);
    const rows = texts.filter((t) => /^L\d$/.test(t.text)).map((t) => t.text);
    expect(rows[rows.length - 1]).toBe('L5');
    expect(rows).not.toContain('L1');
    const best = texts.find((t) => t.text === '0:03.000');
    if (best) expect(best.color).toBe('#ff7e33');
  });

  it('a text gauge draws every line at the size that fits the longest', () => {
    const g = gauge('staticTitle', 'text', { x: 100, y: 100, w: 300, h: 300 }, (x) => void (x.text = 'A LONGER FIRST LINE\r\nshort\nmid line'));
    const { texts } = drawn(g, null);
    expect(texts.map((t) => t.text)).toEqual(['A LONGER FIRST LINE', 'short', 'mid line']);
    expect(new Set(texts.map((t) => t.size)).size).toBe(1);
  });

  it.each([
    ['emptied text: only the background', '', []],
    ['no text: the title', undefined, ['Race panel']],
  ])('a text gauge with %s', (_, text, expected) => {
    const g = gauge('staticTitle', 'text', { x: 100, y: 100, w: 300, h: 100 }, (x) => {
      x.title = 'Race panel';
      if (text === undefined) delete x.text;
      else x.text = text;
      x.style.background = { type: 'solid', color: '#ff0000' };
    });
    const { ctx, texts } = drawn(g, null);
    expect(texts.map((t) => t.text)).toEqual(expected);
    expect(pixel(ctx, 103, 150).slice(0, 3)).toEqual([255, 0, 0]);
  });

  it.each([
    [true, true],
    [false, false],
  ])('an image gauge without an image while editing=%s shows the placeholder: %s', (editing, shown) => {
    const g = gauge('staticImage', 'image', { x: 100, y: 100, w: 300, h: 300 });
    const { ctx, texts } = drawn(g, null, 1, { editing });
    expect(texts.some((t) => t.text === 'Choose image')).toBe(shown);
    if (!shown) expect(ctx.getImageData(100, 100, 300, 300).data.some((v, i) => i % 4 === 3 && v > 0)).toBe(false);
  });
});
