import { describe, expect, it } from 'vitest';
import { makeTrack, series } from './testTracks';
import { channelSeries } from './series';
import { sampleIndexAt, valueAt } from './valueAt';
import { trackInTimeRange } from './timeRange';

describe('valueAt', () => {
  it('interpolates across a short step and blanks or holds across a recording gap', () => {
    const samples = [...series(100, 1, (i) => ({ speed: 10, distance: i * 10 }))];
    samples.push({ t: 101, speed: 20, distance: 1010 }); // 2 s step: normal
    samples.push({ t: 301, speed: 30, distance: 2000 }); // 200 s gap
    const track = makeTrack(samples);
    expect(valueAt(track, 'speed', 100)).toBeCloseTo(15);
    expect(valueAt(track, 'speed', 101.5)).toBe(20);
    expect(valueAt(track, 'speed', 103)).toBeNull();
    expect(valueAt(track, 'distance', 200)).toBe(1010);
  });

  it('restarts lapTime at the new lap and keeps the old lap index until then', () => {
    const track = makeTrack([
      { t: 0, lapIndex: 1, lapTime: 58 },
      { t: 4, lapIndex: 2, lapTime: 1 },
    ]);
    expect(valueAt(track, 'lapTime', 2)).toBeCloseTo(60);
    expect(valueAt(track, 'lapIndex', 2)).toBe(1);
    expect(valueAt(track, 'lapTime', 3.5)).toBeCloseTo(0.5);
    expect(valueAt(track, 'lapIndex', 3.5)).toBe(2);
  });

  it('interpolates headings the short way round', () => {
    const track = makeTrack([
      { t: 0, heading: 350 },
      { t: 1, heading: 10 },
    ]);
    expect(valueAt(track, 'heading', 0.5)).toBeCloseTo(0);
    expect(valueAt(track, 'heading', 0.25)).toBeCloseTo(355);
  });

  it('shrinks the smoothing window symmetrically at a gap', () => {
    const samples = series(10, 1, (i) => ({ hr: i * 10 }));
    samples.push({ t: 200, hr: 1000 });
    const track = makeTrack(samples);
    // At index 9 only one step back stays inside, none forward: window is the sample alone.
    expect(valueAt(track, 'hr', 9, 2, false)).toBe(90);
    expect(valueAt(track, 'hr', 5, 2, false)).toBe(50);
    expect(valueAt(track, 'hr', 8, 2, false)).toBe(80);
  });

  it('fills counters between readings but never counts down or invents a start', () => {
    const track = makeTrack([
      { t: 0 },
      { t: 1, steps: 10 },
      { t: 2 },
      { t: 3, steps: 30 },
      { t: 4, steps: 5 },
      { t: 5 },
    ]);
    expect(Array.from(channelSeries(track, 'steps'))).toEqual([NaN, 10, 20, 30, 5, 5]);
    expect(valueAt(track, 'steps', 0.5)).toBeNull();
    expect(valueAt(track, 'steps', 3.5)).toBe(30);
  });

  it('finds the sample at or before a time', () => {
    const samples = series(5, 1, () => ({}));
    expect([-1, 0, 2.5, 4, 9].map((t) => sampleIndexAt(samples, t))).toEqual([0, 0, 2, 4, 4]);
    expect(sampleIndexAt([], 3)).toBe(0);
  });
});

describe('derived series', () => {
  it('counts elevation gain with a 3 m hysteresis', () => {
    // 0 → 2 → 1 → 3 m, each level held 20 s so the ±5 s mean settles.
    const levels = [0, 2, 1, 3];
    const track = makeTrack(series(80, 1, (i) => ({ ele: levels[Math.floor(i / 20)] })));
    const gain = channelSeries(track, 'elevGain');
    expect(gain[79]).toBeCloseTo(3);
    const noisy = makeTrack(series(80, 1, (i) => ({ ele: 100 + (i % 2) * 2.5 })));
    expect(channelSeries(noisy, 'elevGain')[79]).toBe(0);
  });

  it('shares the parent series with sub-tracks', () => {
    const track = makeTrack(series(100, 1, (i) => ({ ele: i })));
    const sub = trackInTimeRange(track, 40, 60);
    expect(sub).not.toBe(track);
    expect(sub.samples[0].t).toBe(39);
    expect(sub.samples[sub.samples.length - 1].t).toBe(61);
    const gain = channelSeries(sub, 'elevGain');
    expect(gain[0]).toBe(channelSeries(track, 'elevGain')[39]);
    expect(gain.buffer).toBe(channelSeries(track, 'elevGain').buffer);
    expect(trackInTimeRange(track, 40, 60)).toBe(sub);
    expect(trackInTimeRange(track, -10, 1000)).toBe(track);
  });

  it('derives bearing and distance from home from positions', () => {
    // Due north, then due east, 10 m a second.
    const step = 10 / 111_195;
    const samples = series(20, 1, (i) => ({ lat: Math.min(i, 9) * step, lon: Math.max(0, i - 9) * step, speed: 10 }));
    const track = makeTrack(samples);
    const bearing = channelSeries(track, 'bearing');
    expect(bearing[0]).toBeCloseTo(0, 3);
    expect(bearing[15]).toBeCloseTo(90, 1);
    expect(channelSeries(track, 'distanceHome')[9]).toBeCloseTo(90, 0);
  });

  it('derives lateral g from speed and turn rate on a circle', () => {
    // Clockwise 50 m circle at 10 m/s: v²/r = 2 m/s², turning right is positive.
    const r = 50;
    const samples = series(300, 0.1, (_, t) => {
      const a = t * (10 / r);
      return { lat: (r * Math.cos(a)) / 111_195, lon: (r * Math.sin(a)) / 111_195, speed: 10 };
    });
    const lateral = channelSeries(makeTrack(samples), 'accelLateral');
    expect(lateral[150]).toBeCloseTo(2 / 9.80665, 2);
  });
});
