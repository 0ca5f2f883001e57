import { describe, expect, it } from 'vitest';
import { stageSize } from './stageSize';
import { advanceClock } from './usePlaybackClock';
import { effectiveRate, missingVideoReason, moreThanAFrameOff, videoName } from './videoSync';

describe('following the editor time', () => {
  it.each([
    ['same frame', 1.0, 1.01, 25, false],
    ['next frame', 1.0, 1.04, 25, true],
    ['29.97 counts as 30/1.001', 0, 1 / 29.97, 29.97, true],
    ['more than half a frame apart across the start of a frame', 0.039, 0.041, 25, true],
  ])('%s', (_, a, b, rate, off) => {
    expect(moreThanAFrameOff(a, b, rate)).toBe(off);
  });

  it('rounds NTSC rates and falls back to 30', () => {
    expect(effectiveRate(59.94)).toBeCloseTo(60 / 1.001, 9);
    expect(effectiveRate(0)).toBe(30);
  });

  it('names missing files and the video', () => {
    expect(missingVideoReason('/v/a.mp4')).toBe('File not found at /v/a.mp4 — relink it in the Data panel.');
    expect([videoName('/v/a.mp4'), videoName(undefined)]).toEqual(['a.mp4', 'video']);
  });
});

describe('the clock without a video', () => {
  it.each([
    ['runs on', 1, 0.5, 10, undefined, { time: 1.5, stop: false }],
    ['stops at the end', 9.8, 0.5, 10, undefined, { time: 10, stop: true }],
    ['stops at the out point', 4.9, 0.5, 10, 5, { time: 5, stop: true }],
    ['past the out point runs to the end', 6, 0.5, 10, 5, { time: 6.5, stop: false }],
  ])('%s', (_, t, elapsed, duration, out, expected) => {
    expect(advanceClock(t, elapsed, duration, out)).toEqual(expected);
  });
});

describe('stage size', () => {
  it('fits the frame to the room, with rulers taking their share', () => {
    expect(stageSize(1048, 1000, { width: 1920, height: 1080 }, false)).toEqual({ width: 1000, height: 562.5 });
    const ruled = stageSize(1000, 300, { width: 1920, height: 1080 }, true);
    expect(ruled.height).toBe(230);
    expect(ruled.width).toBeCloseTo((230 * 16) / 9, 9);
    expect(stageSize(50, 50, { width: 1080, height: 1920 }, false)).toEqual({ width: 100, height: 60 });
  });
});
