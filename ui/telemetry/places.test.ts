import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  placeLabelAt,
  placeLabelFromAddress,
  placeSampleIndices,
  preloadPlaceLabels,
  queueReverseGeocode,
  setReverseGeocoder,
} from './places';
import { makeTrack, series } from './testTracks';
import type { Source, Track } from './track';

const address = (fields: Record<string, string>) => JSON.stringify({ address: fields });
const METRE_LAT = 1 / 111_195;

// A straight ride north, one sample every 50 m.
const ride = (km: number): Track => makeTrack(series((km * 1000) / 50 + 1, 5, (i) => ({ lat: 46 + i * 50.001 * METRE_LAT, lon: 14 })));

describe('place labels', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    [{ town: 'Bled' }, 'Bled'],
    [{ road: 'Main St', suburb: 'Main St' }, 'Main St'],
    [{ footway: 'Promenade', city: 'Ljubljana', county: 'X' }, 'Promenade · Ljubljana'],
    [{}, null],
  ])('builds a label from %o', (fields, label) => {
    expect(placeLabelFromAddress(address(fields))).toBe(label);
  });

  it('rejects answers without an address object', () => {
    expect(placeLabelFromAddress('not json')).toBeNull();
    expect(placeLabelFromAddress('{"address": "x"}')).toBeNull();
  });

  it('samples every N metres along the route', () => {
    expect(placeSampleIndices(ride(1), 200)).toEqual([0, 4, 8, 12, 16, 20]);
    expect(placeSampleIndices(makeTrack(series(5, 1, () => ({ hr: 1 }))), 200)).toEqual([]);
  });

  it('pauses 1.1 s after uncached answers only', async () => {
    const starts: number[] = [];
    setReverseGeocoder(async (lat) => {
      starts.push(Date.now());
      return [lat === 1, '{}'];
    });
    const first = Date.now();
    const all = Promise.all([queueReverseGeocode(1, 0), queueReverseGeocode(1, 0), queueReverseGeocode(2, 0), queueReverseGeocode(1, 0)]);
    await vi.advanceTimersByTimeAsync(5_000);
    await all;
    expect(starts.map((t) => t - first)).toEqual([0, 0, 0, 1_100]);
  });

  it('keeps going after a failed request and counts it', async () => {
    let n = 0;
    setReverseGeocoder(async () => {
      n++;
      if (n === 2) throw 'Geocoder returned 500';
      return [true, address({ road: n < 4 ? 'A Road' : 'B Road' })];
    });
    const track = ride(1);
    const source: Source = { id: 'src_1', filePath: 'x.gpx', track, offsetSec: 0, stretch: 1 };
    const failures = preloadPlaceLabels([{ variant: 'place', value: { placeEveryM: 200 } }], [source]);
    await vi.advanceTimersByTimeAsync(100);
    expect(await failures).toBe(1);
    expect(placeLabelAt(track, 0)).toBe('A Road');
    expect(placeLabelAt(track, 1000)).toBe('B Road');
  });

  it('caps a long ride at 400 points with a warning', async () => {
    const calls: number[] = [];
    setReverseGeocoder(async (lat) => {
      calls.push(lat);
      return [true, address({ road: 'R' })];
    });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const track = ride(200);
    const source: Source = { id: 's', filePath: 'x.gpx', track, offsetSec: 0, stretch: 1 };
    const done = preloadPlaceLabels([{ variant: 'place' }], [source]);
    await vi.advanceTimersByTimeAsync(100);
    await done;
    expect(calls.length).toBe(334);
    expect(warn.mock.calls[0][0]).toMatch(/^places: 1001 geocode points capped to 334/);
    // One entry for one street.
    expect(placeLabelAt(track, 500)).toBe('R');
    warn.mockRestore();
  });

  it('stops loading a table nobody asks for and starts afresh later', async () => {
    let calls = 0;
    setReverseGeocoder(async () => {
      calls++;
      return [false, address({ road: `Road ${calls}` })];
    });
    const track = ride(5);
    expect(placeLabelAt(track, 0)).toBe('');
    await vi.advanceTimersByTimeAsync(12_000);
    const stoppedAt = calls;
    expect(stoppedAt).toBeLessThan(26);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(calls).toBe(stoppedAt);
    placeLabelAt(track, 0);
    await vi.advanceTimersByTimeAsync(10);
    expect(calls).toBe(stoppedAt + 1);
  });
});
