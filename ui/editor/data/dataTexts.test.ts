import { describe, expect, it } from 'vitest';
import { matchStartTimes } from '../../telemetry/sync';
import {
  coverageLine, dataStartsText, fieldChips, fitQuestion, formatClockGap, noOverlapText, offersStartFinish, suggestionButtonText,
} from './dataTexts';

describe('sync suggestion texts', () => {
  it('offers a zone shift when the camera ran two hours ahead on local time', () => {
    const T0 = 1_700_000_000;
    const sync = matchStartTimes({ start: T0 + 7200 + 30, dur: 60 }, { start: T0, dur: 600 }, true);
    expect(sync).not.toBeNull();
    // The video clock is ahead, so the suggested shift is +2 h and the button offers "−2 h".
    expect(sync!.tzHours).toBe(2);
    expect(suggestionButtonText(sync!)).toBe('Try −2 h (−30.0 s)');
    expect(formatClockGap(Math.abs(sync!.tzHours) * 3600)).toBe('2.0 h');
  });

  it.each([
    [{ offsetSec: 12.34, tzHours: 0 }, 'Apply suggested sync (+12.3 s)'],
    [{ offsetSec: -0.04, tzHours: 0 }, 'Apply suggested sync (−0.0 s)'],
    [{ offsetSec: 5, tzHours: -3.5 }, 'Try +3.5 h (+5.0 s)'],
  ])('button for %j', (sync, text) => {
    expect(suggestionButtonText(sync)).toBe(text);
  });

  it.each([
    [3 * 86400, '3 days'],
    [5400, '1.5 h'],
    [20, '1 min'],
    [-600, '10 min'],
  ])('clock gap of %d s', (seconds, text) => {
    expect(formatClockGap(seconds)).toBe(text);
  });

  it('says which side of the activity a non-overlapping video was recorded', () => {
    expect(noOverlapText(1000 + 3 * 86400, 1000)).toBe(
      "Timestamps don't overlap: the video was recorded 3 days after this activity started. Sync by hand above, or check it's the right file.");
    expect(noOverlapText(1000, 1000 + 7200)).toContain('2.0 h before');
  });

  it('asks before fitting far more data than video, and describes coverage', () => {
    expect(fitQuestion(3600, 60)).toBe('Fit 1:00:00 of data into 1:00 (60.0× speed)?');
    expect(coverageLine(-5, 1, 60, 30, 1)).toEqual({ text: 'Video shows 0:05–0:35 of this 1:00 activity', warn: false });
    expect(coverageLine(100, 1, 60, 30, 2)).toEqual({
      text: "Data doesn't overlap the video. Drag T2 in the sync lanes, or use the buttons below.", warn: true,
    });
    expect(coverageLine(20, 1, 60, 30, 1)!.warn).toBe(true);
    expect(dataStartsText(-65, 1.5)).toBe('Data starts at −1:05 · 1.50× time scale');
  });

  it('shows one GPS chip and the channel labels', () => {
    expect(fieldChips(['lat', 'lon', 'hr', 'lateralG', 'accel', '_camera_temp'])).toEqual(
      ['GPS', 'Heart Rate', 'Accel (Lateral)', 'Accelerometer', '_camera_temp']);
  });
});

describe('start/finish line', () => {
  const track = (fields: string[]) => ({ name: 'x', source: 'fit', duration: 1, sampleCount: 0, availableFields: fields, stats: [], samples: [] });
  it.each([
    ['/a.fit', ['lat', 'lon'], true],
    ['strava:42', ['lat', 'lon'], false],
    ['/a.fit', ['hr'], false],
  ])('%s with %j', (filePath, fields, offered) => {
    expect(offersStartFinish({ filePath, track: track(fields) })).toBe(offered);
  });
});
