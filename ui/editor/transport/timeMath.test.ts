import { describe, expect, it } from 'vitest';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { Source } from '../../app/store';
import { playStartTime } from '../../app/store/sourceRules';
import { parseTimecode } from '../../telemetry/format';
import {
  seekToFrame, snapOffset, sparklinePoints, stepFrames, stepSecond, syncLanesPreference, syncWindow,
} from './timeMath';

const source = (offsetSec: number, duration: number): Source => ({
  id: 's', filePath: '/a', offsetSec, stretch: 1, track: makeTrack([{ t: 0 }, { t: duration }]),
});

describe('frame steps and seeks', () => {
  it.each([
    ['back from 1.0 s at 30 fps', stepFrames(1, 30, -1, 10), 29 / 30],
    ['forward from 1.0 s', stepFrames(1, 30, 1, 10), 31 / 30],
    ['back at 0 stays', stepFrames(0, 30, -1, 10), 0],
    ['forward at the end stays', stepFrames(10, 30, 1, 10), 10],
    ['a frame start within rounding', stepFrames(0.1 * 3, 10, 1, 10), 0.4],
    ['one second back from 1.0', stepSecond(1, 30, -1, 10), 0],
    ['one second forward to the nearest frame', stepSecond(1.02, 30, 1, 10), 61 / 30],
    ['29.97 fps frame', stepFrames(0, 29.97, 1, 10), 1 / 29.97],
    ['seek rounds to frames', seekToFrame(0.52, 10, 10), 0.5],
    ['seek clamps', seekToFrame(12, 10, 10), 10],
  ])('%s', (_, got, expected) => {
    expect(got).toBeCloseTo(expected, 9);
  });

  it.each([
    ['1:30', 90],
    ['0:01:15', 1.5],
    ['12.5', 12.5],
  ])('typed time %s at 30 fps', (text, seconds) => {
    expect(parseTimecode(text, 30)).toBeCloseTo(seconds, 9);
  });

  it('types letters as nothing', () => {
    expect(Number.isNaN(parseTimecode('abc', 30))).toBe(true);
  });
});

describe('togglePlay start time', () => {
  const project = { fps: 30 };
  it.each([
    ['within a frame of the end restarts at 0', 9.99, 10, project, 0],
    ['within a frame of the end restarts at the in point', 9.99, 10, { ...project, inPoint: 2 }, 2],
    ['at the out point restarts at the in point', 5, 10, { ...project, inPoint: 1, outPoint: 5 }, 1],
    ['in the middle plays on', 4, 10, { ...project, outPoint: 5 }, 4],
    ['fps 0 counts as 30', 9.98, 10, { fps: 0 }, 0],
  ])('%s', (_, t, duration, p, expected) => {
    expect(playStartTime(t, duration, p)).toBe(expected);
  });
});

describe('sync window', () => {
  it.each([
    ['video only', 60, [] as Source[], { start: 0, span: 60 }],
    ['source before the video widens to -2x only', 60, [source(-600, 30)], { start: -120, span: 180 }],
    ['source after the end widens to 3x only', 60, [source(100, 500)], { start: 0, span: 180 }],
    ['nothing at all', 0, [], { start: 0, span: 1 }],
    ['no video: sources alone', 0, [source(-5, 10)], { start: -5, span: 10 }],
  ])('%s', (_, duration, sources, expected) => {
    expect(syncWindow(duration, sources, true)).toEqual(expected);
  });

  it('is the video alone without lanes, and the preference defaults to having a video', () => {
    expect(syncWindow(60, [source(-600, 30)], false)).toEqual({ start: 0, span: 60 });
    expect([syncLanesPreference(null, true), syncLanesPreference(null, false), syncLanesPreference('0', true), syncLanesPreference('1', false)])
      .toEqual([true, false, false, true]);
  });
});

describe('lane snapping', () => {
  it.each([
    ['start near 0', 0.5, 30, 0],
    ['start near the end', 59.6, 30, 60],
    ['end near the end', 29.7, 30, 30],
    ['end near 0', -29.5, 30, -30],
    ['out of reach', 10, 30, 10],
  ])('%s', (_, offset, length, expected) => {
    expect(snapOffset(offset, length, 60, 0.1)).toBe(expected);
  });
});

describe('sparkline', () => {
  it('skips samples without a value instead of blanking the line', () => {
    const samples = series(10, 1, (i) => (i < 5 ? {} : { hr: 100 + i }));
    const points = sparklinePoints(samples as never, 9);
    expect(points).not.toContain('NaN');
    expect(points.split(' ')).toHaveLength(5);
  });

  it('uses every 3rd of 1,000 samples and the first channel any sample has', () => {
    const samples = series(1000, 1, (i) => ({ ele: i }));
    expect(sparklinePoints(samples as never, 999).split(' ')).toHaveLength(334);
    const mixed = series(10, 1, (i) => ({ ele: i, speed: i % 2 ? 5 : 6 }));
    expect(sparklinePoints(mixed as never, 9).split(' ')[0]).toBe('0.00,5.00');
  });
});
