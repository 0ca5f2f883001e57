import { describe, expect, it } from 'vitest';
import {
  deltaColor, formatClock, formatDelta, formatDuration, formatLapTime, formatTimecode, formatUtcOffset,
  formatValue, parseTimecode,
} from './format';
import { findUnit, toDisplayUnit } from './units';

describe('formatValue', () => {
  it.each([
    ['speed', 'minkm', toDisplayUnit(0, findUnit('speed', 'minkm')), 0, '--:--'],
    ['speed', 'minkm', toDisplayUnit(2.5, findUnit('speed', 'minkm')), 0, '6:40'],
    ['speed', 'minkm', 4.999, 0, '5:00'],
    ['heading', 'deg', 359.96, 0, '0'],
    ['heading', 'deg', -10, 0, '350'],
    ['speed', 'kmh', -0.04, 1, '0.0'],
    ['speed', 'kmh', -0.0, 2, '0.00'],
    ['speed', 'kmh', 12.345, 1, '12.3'],
    ['speed', 'kmh', NaN, 1, '--'],
    ['speed', 'kmh', 3.14159, Number.NaN, '3'],
    ['speed', 'kmh', 3.7, 250, (3.7).toFixed(100)],
    ['lapTime', 'lap', 83.4567, 3, '1:23.457'],
    ['deltaToBest', 's', -0.234, 2, '-0.23'],
  ])('%s %s %d (%d decimals) shows %s', (field, token, v, d, text) => {
    expect(formatValue(v, findUnit(field, token), d)).toBe(text);
  });
});

describe('clock and durations', () => {
  it('formats clock times in UTC with an offset', () => {
    expect(formatClock(3661, 0)).toBe('01:01:01');
    expect(formatClock(0, -330)).toBe('18:30:00');
    expect(formatClock(NaN)).toBe('--:--:--');
    expect(formatClock(1e20, 0)).toBe('--:--:--');
  });
  it.each([[-330, 'UTC\u221205:30'], [0, 'UTC+00:00'], [345, 'UTC+05:45']])('offset %d', (m, t) => {
    expect(formatUtcOffset(m)).toBe(t);
  });
  it.each([[3725, '1:02:05'], [59.9, '0:59'], [NaN, '0:00'], [-5, '0:00']])('duration %d', (s, t) => {
    expect(formatDuration(s)).toBe(t);
  });
  it.each([
    [1.5, 30, '0:01:15'], [-1, 30, '0:00:00'], [0.9999, 30, '0:00:29'], [2, NaN, '0:02:00'], [1.99, 29.97, '0:01:29'],
  ])('timecode %d at %d fps', (s, fps, t) => {
    expect(formatTimecode(s, fps)).toBe(t);
  });
  it.each([
    ['1:2:3:4:5', NaN], ['1::2', NaN], ['90', 90], ['1,5', 1.5], ['2:30', 150], ['0:01:15', 1.5],
    ['1:00:00:00', 3600], ['x', NaN], [' 3 ', 3],
  ])('parseTimecode(%s)', (text, v) => {
    expect(parseTimecode(text, 30)).toBe(v);
  });
});

describe('lap times and deltas', () => {
  it.each([
    [83.4567, 3, '1:23.457'], [3725.5, 1, '1:02:05.5'], [-1, 3, '-:--.---'], [-1, 0, '-:--'],
    [NaN, 2, '-:--.--'], [59.9996, 3, '1:00.000'], [5, 0, '0:05'],
  ])('formatLapTime(%d, %d)', (s, d, t) => {
    expect(formatLapTime(s, d)).toBe(t);
  });
  it.each([[-0.234, 2, '-0.23'], [0.004, 2, '0.00'], [1.5, 1, '+1.5'], [NaN, 2, '--'], [-0.001, 2, '0.00']])(
    'formatDelta(%d, %d)', (s, d, t) => {
      expect(formatDelta(s, d)).toBe(t);
    });
  it('colours deltas', () => {
    expect(deltaColor(-0.2)).toBe('#34d399');
    expect(deltaColor(0.2)).toBe('#f87171');
    expect(deltaColor(0.004)).toBeNull();
    expect(deltaColor(null)).toBeNull();
    expect(deltaColor(Infinity)).toBeNull();
  });
});
