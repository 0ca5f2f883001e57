import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bestVideoForTrack, matchStartTimes, sourceVideoRange, UTC_OFFSET_HOURS } from './sync';
import { advanceWatchScan } from './watchScan';

describe('clock sync', () => {
  beforeEach(() => vi.stubEnv('TZ', 'Etc/GMT-2'));
  afterEach(() => vi.unstubAllEnvs());

  const trackStart = Date.UTC(2024, 5, 1, 2, 0, 10) / 1000;
  // The camera wrote its local wall clock (UTC+2) as if it were UTC.
  const videoLocal = Date.UTC(2024, 5, 1, 4, 0, 0) / 1000;

  it('finds the zone shift of a camera clock in local time', () => {
    expect(matchStartTimes({ start: videoLocal, dur: 600 }, { start: trackStart, dur: 3600 })).toEqual({
      offsetSec: 10,
      overlapSec: 590,
      tzHours: 2,
    });
  });

  it('refuses to shift a clock known to be UTC', () => {
    expect(matchStartTimes({ start: videoLocal, dur: 600, utc: true }, { start: trackStart, dur: 3600 })).toBeNull();
  });

  it('prefers the larger offset between equally overlapping videos', () => {
    const track = { start: 1000, dur: 100 };
    const best = bestVideoForTrack(track, [
      { start: 900, dur: 300, path: 'a' },
      { start: 950, dur: 300, path: 'b' },
    ]);
    expect(best?.video.path).toBe('a');
    expect(best?.sync.offsetSec).toBe(100);
  });

  it('orders the zone shifts whole hours first', () => {
    expect(UTC_OFFSET_HOURS.slice(0, 5)).toEqual([0, 1, -1, 2, -2]);
    expect(UTC_OFFSET_HOURS.slice(27, 31)).toEqual([14, -14, -2.5, 3.5]);
    expect(UTC_OFFSET_HOURS).toHaveLength(42);
  });

  it('clips a source to the video', () => {
    expect(sourceVideoRange(-5, 1, 20, 10)).toEqual([0, 10]);
    expect(sourceVideoRange(12, 1, 20, 10)).toBeNull();
  });
});

describe('watch folder step', () => {
  const file = (path: string, size: number, mtimeMs = 0) => ({ path, size, mtimeMs });

  it('never reports files present when watching starts', () => {
    const first = advanceWatchScan(null, '/w', [file('/w/a.fit', 10)], 0);
    expect(first.ready).toEqual([]);
    expect(advanceWatchScan(first.state, '/w', [file('/w/a.fit', 10)], 1).ready).toEqual([]);
  });

  it('reports a copied file once its size holds still, or once it is old', () => {
    const start = advanceWatchScan(null, '/w', [], 0).state;
    const now = 1_000_000;
    const s1 = advanceWatchScan(start, '/w', [file('/w/ride.FIT', 100, now), file('/w/clip.mp4', 5, 0)], now);
    expect(s1.ready).toEqual([]);
    expect(s1.state.pending).toEqual({ '/w/ride.FIT': 100 });
    const s2 = advanceWatchScan(s1.state, '/w', [file('/w/ride.FIT', 100, now)], now + 5);
    expect(s2.ready).toEqual(['/w/ride.FIT']);
    const old = advanceWatchScan(s2.state, '/w', [file('/w/ride.FIT', 100, now), file('/w/x.gpx', 1, 0)], now + 70_000);
    expect(old.ready).toEqual(['/w/x.gpx']);
  });

  it('starts fresh on a malformed state or another folder', () => {
    const fresh = advanceWatchScan({ dir: '/w' } as never, '/w', [file('/w/a.gpx', 1, 0)], 100_000);
    expect(fresh.ready).toEqual([]);
    expect(fresh.state.seen).toEqual(['/w/a.gpx']);
  });
});
