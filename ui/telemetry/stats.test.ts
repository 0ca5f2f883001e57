import { describe, expect, it } from 'vitest';
import { autoRange, channelStats, niceCeil, niceStep, paceStopSpeedAt, quickselect, type ChannelStats } from './stats';
import { makeTrack, series } from './testTracks';

const stats = (min: number, max: number, more: Partial<ChannelStats> = {}): ChannelStats => ({
  min,
  max,
  p5: min,
  p95: max,
  p99: max,
  absP99: Math.max(Math.abs(min), Math.abs(max)),
  ...more,
});

describe('statistics and ranges', () => {
  it('takes percentiles by rank floor(p × (d − 1))', () => {
    const track = makeTrack(series(101, 1, (i) => ({ hr: 200 - i })));
    expect(channelStats(track, 'hr')).toEqual({ min: 100, max: 200, p5: 105, p95: 195, p99: 199, absP99: 199 });
    expect(channelStats(makeTrack(series(3, 1, () => ({}))), 'hr')).toBeNull();
    const values = Float64Array.from([5, 1, 4, 1, 3]);
    expect([0, 1, 2, 3, 4].map((k) => quickselect(Float64Array.from(values), k))).toEqual([1, 1, 3, 4, 5]);
  });

  it.each([
    ['temp', stats(21, 23), { min: 15, max: 30 }],
    ['ele', stats(100, 110), { min: 75, max: 135 }],
    ['speed', stats(0, 30, { p99: 27 }), { min: 0, max: 30 }],
    ['hr', stats(80, 201), { min: 60, max: 250 }],
    ['grade', stats(-7, 4), { min: -10, max: 10 }],
    ['grade', stats(-40, 4), { min: -40, max: 40 }],
    ['gyroZ', stats(-9, 9), { min: -3.5, max: 3.5 }],
    ['cadence', stats(0, 91), { min: 0, max: 110 }],
    ['lean', stats(-10, 10), { min: -60, max: 60 }],
    ['somethingElse', stats(3, 4), { min: 3, max: 4 }],
  ])('autoRange(%s)', (field, s, expected) => {
    expect(autoRange(field, s)).toEqual(expected);
  });

  it.each([
    ['speed', { min: 0, max: 14 }],
    ['ele', { min: 0, max: 1000 }],
    ['temp', { min: 0, max: 40 }],
    ['gforce', { min: 0, max: 2 }],
    ['steps', { min: 0, max: 10_000 }],
  ])('autoRange(%s) without statistics', (field, expected) => {
    expect(autoRange(field, null)).toEqual(expected);
  });

  it('rounds to nice steps', () => {
    expect(niceStep(37, 8)).toBe(5);
    expect(niceStep(0.9, 4)).toBeCloseTo(0.2);
    expect(niceCeil(33)).toBe(35);
    expect(niceCeil(-1)).toBe(0);
  });

  it.each([0, -5, NaN, Infinity, -Infinity, 5e-324])('never steps by 0 or NaN for a span of %s', (span) => {
    const step = niceStep(span, 4);
    expect(step > 0 && Number.isFinite(step)).toBe(true);
  });

  it('sets the pace stop speed from the local 95th percentile', () => {
    const track = makeTrack(series(600, 1, (_, t) => ({ speed: t < 300 ? 1 : 3 })));
    expect(paceStopSpeedAt(track, 10)).toBe(0.5);
    expect(paceStopSpeedAt(track, 550)).toBe(0.8);
    expect(paceStopSpeedAt(makeTrack([]), 0)).toBe(0.8);
  });
});
