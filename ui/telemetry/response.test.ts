import { describe, expect, it } from 'vitest';
import { animatedValueAt, buildResponseGrid, responseGridCount } from './response';
import { makeTrack, series } from './testTracks';

const stepTrack = () => makeTrack(series(101, 0.1, (_, t) => ({ speed: t < 1 ? 0 : 10 })), {});

describe('response grid', () => {
  it('smooth with τ = 1 s reaches 63 % of a step after one second', () => {
    const track = makeTrack(series(11, 1, (i) => ({ speed: i === 0 ? 0 : 10 })));
    const grid = buildResponseGrid(track, 'speed', { type: 'smooth', responseSec: 1 }, 0, false);
    expect(grid.rate).toBe(60);
    // The step arrives at t = 1; one second later:
    expect(grid.values[120]).toBeGreaterThan(6.2);
    expect(grid.values[120]).toBeLessThan(6.5);
  });

  it('springs overshoot only when under-damped', () => {
    const peak = (damping: number) => {
      const grid = buildResponseGrid(stepTrack(), 'speed', { type: 'spring', springFreq: 2, springDamping: damping }, 0, false);
      return Math.max(...grid.values);
    };
    expect(peak(0.3)).toBeGreaterThan(10.5);
    expect(peak(1)).toBeLessThanOrEqual(10.0001);
    expect(peak(2)).toBeLessThanOrEqual(10.0001);
  });

  it('resamples a 10-hour track below 60 Hz to bound its size', () => {
    const track = makeTrack([
      { t: 0, speed: 1 },
      { t: 36_000, speed: 2 },
    ]);
    const grid = buildResponseGrid(track, 'speed', { type: 'smooth', responseSec: 0.5 });
    expect(grid.rate).toBeCloseTo(1_000_000 / 36_000, 6);
    expect(grid.values.length).toBe(1_000_001);
  });

  it('answers lap channels unfiltered and bounds the grid cache per gauge', () => {
    const track = stepTrack();
    const lap = makeTrack([
      { t: 0, lapTime: 0, lapIndex: 1 },
      { t: 10, lapTime: 10, lapIndex: 1 },
    ]);
    expect(animatedValueAt(lap, 'lapTime', 5, { type: 'smooth', responseSec: 5 })).toEqual({ value: 5, velocity: 0 });
    for (let tau = 1; tau <= 5; tau++) animatedValueAt(track, 'speed', 5, { type: 'smooth', responseSec: tau }, 0, true, 'g1');
    expect(responseGridCount(track)).toBe(2);
    for (let tau = 1; tau <= 130; tau++) animatedValueAt(track, 'speed', 5, { type: 'smooth', responseSec: tau });
    expect(responseGridCount(track)).toBe(128);
  });

  it('reports velocity between grid points', () => {
    const track = makeTrack(series(11, 1, (_, t) => ({ distance: t * 5 })));
    const { value, velocity } = animatedValueAt(track, 'distance', 5.01, { type: 'smooth', responseSec: 0.001 });
    expect(value).toBeCloseTo(25.05, 1);
    expect(velocity).toBeCloseTo(5, 1);
  });
});
