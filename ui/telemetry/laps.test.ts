import { describe, expect, it } from 'vitest';
import { guessActivity } from './activity';
import { gateAtTime, isValidGate, lapAt, lapExportJobs, lapLabel, lapStateAt, lapVideoRange } from './laps';
import { makeTrack, series } from './testTracks';
import type { Lap, Source } from './track';

const lap = (index: number, startT: number, endT: number, isComplete = true): Lap => ({
  index,
  startT,
  endT,
  duration: endT - startT,
  isComplete,
});

describe('laps', () => {
  const laps = [lap(0, 0, 10, false), lap(1, 10, 70), lap(2, 70, 132), lap(3, 132, 152)];
  const track = makeTrack(series(153, 1, () => ({ speed: 10 })), { laps, bestLap: 1 });

  it('never takes a partial lap as the best', () => {
    const state = lapStateAt(track, 152);
    expect(state.completed.map((l) => l.index)).toEqual([1, 2, 3]);
    expect(state.last?.index).toBe(3);
    expect(state.best?.index).toBe(1);
    expect(lapStateAt(track, 80).lapTime).toBe(10);
    expect(lapAt(track, 152)?.index).toBe(3);
    expect(lapAt(track, 500)).toBeNull();
  });

  it.each([
    [lap(4, 0, 1), 'LAP 4'],
    [lap(0, 0, 1, false), 'OUT LAP'],
    [lap(5, 0, 1, false), 'IN LAP'],
    [null, 'LAP -'],
  ])('labels %o as %s', (l, label) => expect(lapLabel(l)).toBe(label));

  it('cuts export jobs per lap on the video axis', () => {
    const source: Source = { id: 's', filePath: 'f', track, offsetSec: -5, stretch: 1 };
    const { jobs, skipped } = lapExportJobs(source, 'all', 140, 1, 'ride__');
    expect(jobs.map((j) => j.filePrefix)).toEqual(['ride_lap1_', 'ride_lap2_']);
    expect(jobs[0]).toMatchObject({ inSec: 4, outSec: 66 });
    expect(skipped).toEqual([3]);
    expect(lapExportJobs(source, 'best', 140, 0, ' _').jobs.map((j) => j.filePrefix)).toEqual(['overlay_lap1_']);
    expect(lapVideoRange(lap(1, 0, 1), { offsetSec: -1, stretch: 1 }, 10)).toBeNull();
  });

  it('draws a 20 m gate across a northbound track', () => {
    const northbound = makeTrack(series(10, 1, (i) => ({ lat: 45 + i * 0.0001, lon: 7 })));
    const gate = gateAtTime(northbound, 3)!;
    expect(gate.a.lat).toBeCloseTo(gate.b.lat, 9);
    const widthM = Math.abs(gate.a.lon - gate.b.lon) * 111_320 * Math.cos((45.0003 * Math.PI) / 180);
    expect(widthM).toBeCloseTo(20, 6);
    expect(gate.a.lon).toBeGreaterThan(gate.b.lon);
    expect(gateAtTime(northbound, 30)).toBeNull();
    expect(isValidGate(gate)).toBe(true);
    expect(isValidGate({ a: { lat: 1, lon: NaN }, b: { lat: 1, lon: 2 } })).toBe(false);
  });
});

describe('activity guess', () => {
  const speeds = (fn: (i: number) => number, extra: object = {}) =>
    makeTrack(series(200, 1, (i) => ({ speed: fn(i), ...extra })));

  it.each([
    ['a cycling sport without speeds', makeTrack([{ t: 0 }], { sport: 'cycling' }), { activity: 'cyclist', confident: true }],
    ['an unknown sport', makeTrack([{ t: 0 }], { sport: 'rowing' }), null],
    ['engine channels', speeds(() => 20, { rpm: 3000 }), { activity: 'carMoto', confident: true }],
    ['running cadence', speeds(() => 3, { cadence: 170 }), { activity: 'runner', confident: true }],
    ['a median of 3 with a fast tail', speeds((i) => (i < 160 ? 3 : 10)), { activity: 'runner', confident: false }],
    ['steady walking', speeds(() => 1.4), { activity: 'walker', confident: true }],
    ['motorway speeds', speeds(() => 30), { activity: 'carMoto', confident: true }],
    ['a generic sport at cycling speed', speeds(() => 8, { power: 200 }), { activity: 'cyclist', confident: true }],
  ])('%s', (_, track, expected) => {
    expect(guessActivity(track)).toEqual(expected);
  });

  it('falls through generic sports to the speed rules', () => {
    const track = makeTrack(series(200, 1, () => ({ speed: 1.4 })), { sport: 'generic' });
    expect(guessActivity(track)?.activity).toBe('walker');
  });
});
