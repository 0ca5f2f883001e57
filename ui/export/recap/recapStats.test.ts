import { describe, expect, it } from 'vitest';
import { makeTrack, series } from '../../telemetry/testTracks';
import { recapCounts, recapHint } from './recapHint';
import type { ActivitySummary } from './recapTypes';
import { dayStartUnix, recapLabel, seasonStats } from './seasonStats';
import { summarizeActivity } from './summarizeActivity';

const day = (date: string) => dayStartUnix(date)!;
const activity = (over: Partial<ActivitySummary>): ActivitySummary => ({
  name: 'ride', startUnix: day('2026-05-10') + 3600, distance: 10_000, movingTime: 1800, elevGain: 100, avgSpeed: 5.5,
  route: [0, 0, 1, 1], ...over,
});

describe('summarizeActivity', () => {
  it('counts moving time only between close samples at walking pace or faster', () => {
    // 1 s steps at 3 m/s, a 10 s stop at 0.2 m/s, a 200 s recording gap, then 60 s more at 3 m/s.
    const samples = [
      ...series(61, 1, (i) => ({ speed: 3, distance: i * 3 })),
      ...series(10, 1, (i, t) => ({ t: 61 + t, speed: 0.2, distance: 180 + i * 0.2 })),
      ...series(61, 1, (i, t) => ({ t: 270 + t, speed: 3, distance: 182 + i * 3 })),
    ];
    const s = summarizeActivity(makeTrack(samples, { startUnix: 1_750_000_000 }));
    expect(s.movingTime).toBe(120);
    expect(s.distance).toBe(362);
    expect(s.avgSpeed).toBeCloseTo(362 / 120, 9);
    expect(s.startUnix).toBe(1_750_000_000);
  });

  it('derives speed from distance when samples carry none, and falls back to the duration without either', () => {
    const fromDistance = summarizeActivity(makeTrack(series(11, 2, (i) => ({ distance: i * 4 }))));
    expect(fromDistance.movingTime).toBe(20);
    const hrOnly = summarizeActivity(makeTrack(series(11, 2, () => ({ hr: 120 })), { duration: 99 }));
    expect([hrOnly.movingTime, hrOnly.avgSpeed, hrOnly.distance, hrOnly.route]).toEqual([99, 0, 0, []]);
    expect('startUnix' in hrOnly).toBe(false);
  });

  it('thins the route to about 200 points in the unit square, four decimals each', () => {
    const s = summarizeActivity(makeTrack(series(1000, 1, (i) => ({ lat: 45 + i * 1e-5, lon: 7 + Math.sin(i / 50) * 1e-3 }))));
    expect(s.route.length / 2).toBe(200);
    expect(s.route.every((v) => v >= 0 && v <= 1 && (String(v).split('.')[1] ?? '').length <= 4)).toBe(true);
    // North is up: the first sample is the southernmost.
    expect(s.route[1]).toBe(1);
  });
});

describe('seasonStats', () => {
  it('keeps only dated activities inside the range, summed by month', () => {
    const list = [
      activity({ name: 'a', startUnix: day('2026-03-02'), distance: 5000 }),
      activity({ name: 'b', startUnix: day('2026-08-31') + 3600, distance: 7000 }),
      activity({ name: 'c', startUnix: day('2026-09-01'), distance: 1e6 }),
      activity({ name: 'd', startUnix: undefined, distance: 1e6 }),
      activity({ name: 'e', startUnix: day('2026-03-20'), distance: 2000, route: [0.5, 0.5] }),
    ];
    const s = seasonStats(list, day('2026-03-01'), dayStartUnix('2026-08-31', 1)!);
    expect([s.count, s.distance, s.firstMonth, s.months]).toEqual([3, 14_000, 2, [7000, 0, 0, 0, 0, 7000]]);
    expect(s.routes).toHaveLength(2);
    expect(recapCounts(list, day('2026-03-01'), dayStartUnix('2026-08-31', 1)!)).toEqual({ loaded: 5, outside: 1, undated: 1 });
  });

  it.each([
    ['one day', '2026-07-04', '2026-07-04', 1],
    ['three years', '2024-01-01', '2026-12-31', 36],
    ['across new year', '2025-11-15', '2026-02-01', 4],
  ])('spans %s with %i month(s)', (_, from, to, months) => {
    expect(seasonStats([], day(from), dayStartUnix(to, 1)!).months).toHaveLength(months);
  });

  it('picks the best activities, the first met keeping a tie, and the fastest only from ten minutes moving', () => {
    const list = [
      activity({ name: 'long', distance: 50_000, elevGain: 300, avgSpeed: 9, movingTime: 599 }),
      activity({ name: 'tie', distance: 50_000, elevGain: 900, avgSpeed: 4 }),
      activity({ name: 'steady', distance: 20_000, elevGain: 900, avgSpeed: 7, movingTime: 600 }),
    ];
    const s = seasonStats(list, day('2026-01-01'), day('2027-01-01'));
    expect([s.longest?.name, s.biggestClimb?.name, s.fastest?.name]).toEqual(['long', 'tie', 'steady']);
    const none = seasonStats([activity({ movingTime: 30 })], day('2026-01-01'), day('2027-01-01'));
    expect(none.fastest).toBeNull();
  });

  it('labels a season by its year, or by both years', () => {
    expect(recapLabel(day('2026-01-01'), day('2027-01-01'))).toBe('2026');
    expect(recapLabel(day('2025-06-01'), day('2026-06-01'))).toBe('2025–2026');
    expect(dayStartUnix('')).toBeNull();
  });
});

describe('recapHint', () => {
  it.each([
    [0, 0, 0, 0, 'FIT, GPX, CSV or VBO — select a whole folder’s files at once.'],
    [3, 0, 0, 0, 'FIT, GPX, CSV or VBO — select a whole folder’s files at once. 3 loaded.'],
    [4, 1, 2, 3, 'FIT, GPX, CSV or VBO — select a whole folder’s files at once. 4 loaded, 1 outside the dates, 2 with no date, 3 unreadable.'],
  ])('%i loaded, %i outside, %i undated, %i unreadable', (loaded, outside, undated, unreadable, text) => {
    expect(recapHint(loaded, outside, undated, unreadable)).toBe(text);
  });
});
