import { describe, expect, it } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { makeTrack, series } from '../../telemetry/testTracks';
import { createGauge } from '../model/gaugeFactory';
import { gaugeRange, gaugeValue, paceDisplayValue } from './gaugeValue';
import { makeRenderEnv } from './renderEnv';

// 1 Hz: running at 3 m/s for 60 s, standing for 60 s.
const run = makeTrack(series(121, 1, (i) => ({ speed: i <= 60 ? 3 : 0, distance: Math.min(i, 60) * 3, temp: -0.04 })));
const summary = makeTrack(series(101, 1, () => ({ hr: 120 })), { totals: { steps: 4000, calories: 512 } });

function envAt(t: number, track = run) {
  return makeRenderEnv({ W: 1920, H: 1080, t, unitSystem: 'metric', duration: 200, sources: [{ id: 'a', filePath: '', track, offsetSec: 0, stretch: 1 }] });
}

function gauge(kind: string, change: (g: Gauge) => void = () => undefined): Gauge {
  const g = createGauge(kind, 'metric');
  g.value.animation = { ...g.value.animation, type: 'none' };
  g.value.smoothing = 0;
  change(g);
  return g;
}

describe('gaugeValue', () => {
  it.each([
    ['pace while running', 'pace', 30, (g: Gauge) => void g, '5:33', 'min/km'],
    ['pace at a standstill', 'pace', 90, (g: Gauge) => void g, '--:--', 'min/km'],
    ['a steps total', 'steps', 50, (g: Gauge) => void g, '4000', 'steps · total'],
    ['a linear steps estimate', 'steps', 50, (g: Gauge) => void (g.value.summaryMode = 'linear'), '2000', 'steps · est.'],
    ['a calories total keeps its label', 'calories', 50, (g: Gauge) => void g, '512', 'kcal'],
    ['minus zero', 'temperature', 30, (g: Gauge) => void (g.value.decimals = 1), '0.0', '°C'],
    ['no source value', 'heartRate', 30, (g: Gauge) => void g, '--', 'bpm'],
  ])('%s', (_, kind, t, change, text, unitLabel) => {
    const track = kind === 'steps' || kind === 'calories' ? summary : run;
    const reading = gaugeValue(gauge(kind, change), envAt(t, track));
    expect([reading.text, reading.unitLabel]).toEqual([text, unitLabel]);
  });

  it('gives the base value the printed number stands for', () => {
    const reading = gaugeValue(gauge('speedometer', (g) => void (g.value.decimals = 0)), envAt(30));
    expect(reading.text).toBe('11');
    expect(reading.shown).toBeCloseTo(11 / 3.6, 10);
    expect(reading.base).toBe(3);
  });

  it('reports motion intensity from the rate of change', () => {
    const moving = gauge('distance', (g) => void (g.value.animation = { ...g.value.animation, motion: true }));
    const m = gaugeValue(moving, envAt(30)).motion!;
    expect(m.decimals).toBe(2);
    expect(m.intensity).toBeGreaterThan(0);
    expect(gaugeValue(moving, envAt(100)).motion!.intensity).toBe(0);
  });

  it('shows the time of day or the elapsed time for clocks', () => {
    const clock = gauge('timeDate', (g) => void (g.value.utcOffsetMin = 0));
    const dated = makeTrack(run.samples, { startUnix: 1_700_000_000 });
    expect(gaugeValue(clock, envAt(5, dated)).text).toBe('22:13:25');
    expect(gaugeValue(clock, envAt(65)).text).toBe('1:05');
    expect(gaugeValue(clock, makeRenderEnv({ W: 10, H: 10, t: 0, unitSystem: 'metric', duration: 1, sources: [] })).text).toBe('--:--:--');
  });
});

describe('paceDisplayValue', () => {
  it('keeps the last moving pace for up to 3 s after a stop', () => {
    const pace = gauge('pace', (g) => void (g.value.interpolate = false));
    expect(paceDisplayValue(pace, envAt(62)).text).toBe('5:33');
    expect(paceDisplayValue(pace, envAt(63.5)).text).toBe('5:33');
    expect(paceDisplayValue(pace, envAt(64.5)).text).toBe('--:--');
  });
});

describe('gaugeRange', () => {
  it.each([
    [undefined, undefined, { min: 0, max: 3.5 }],
    [10, 5, { min: 5, max: 10 }],
    [5, 5, { min: 5, max: 6 }],
    [2, undefined, { min: 2, max: 3.5 }],
  ])('min %s max %s', (min, max, expected) => {
    const g = gauge('speedometer', (x) => Object.assign(x.value, { min, max }));
    expect(gaugeRange(g, envAt(0))).toEqual(expected);
  });
});
