import { describe, expect, it } from 'vitest';
import { fitRoute, thinRoute } from './routeFit';
import {
  DEFAULT_FILTERS, type PickerActivity, emptyListText, keptSelection, missingChannelsText, requestRange, shownActivities,
} from './pickerFilters';

const DAY = 86_400;
const at = (iso: string) => Date.parse(iso) / 1000;
const act = (id: number, patch: Partial<PickerActivity>): PickerActivity => ({
  id, name: `A${id}`, sport_type: 'Ride', start_date: '2024-05-01T10:00:00Z', elapsed_time: 3600, distance: 30_000, ...patch,
});

describe('request range', () => {
  const clip = { start: at('2024-05-01T10:00:00Z'), dur: 600, utc: true };
  it.each([
    ['all', false, null, { after: 0, before: 0 }],
    ['7', false, null, { after: 1_000_000 - 7 * DAY, before: 0 }],
    ['30', true, clip, { after: clip.start - DAY, before: clip.start + 600 + DAY }],
    ['all', true, null, { after: 0, before: 0 }],
  ] as const)('date %s, overlap %s', (date, overlap, span, range) => {
    expect(requestRange(date, overlap, span, 1_000_000)).toEqual(range);
  });
});

describe('shown list', () => {
  const list = [
    act(1, { sport_type: 'Ride', distance: 19_999, name: 'Morning Ride', has_heartrate: true }),
    act(2, { sport_type: 'GravelRide', distance: 20_000, start_date: '2024-05-03T10:00:00Z', polyline: '_p~iF~ps|U' }),
    act(3, { sport_type: 'Kayaking', distance: 50_001, start_date: '2024-04-01T10:00:00Z', average_watts: 120 }),
    act(4, { sport_type: 'Walk', distance: 50_000, device_watts: true, average_cadence: 80 }),
  ];
  const ids = (patch: Partial<typeof DEFAULT_FILTERS>) => shownActivities(list, { ...DEFAULT_FILTERS, ...patch }, null).map((a) => a.id);
  it.each([
    [{}, [2, 1, 4, 3]],
    [{ sort: 'oldest' }, [3, 1, 4, 2]],
    [{ sort: 'longest' }, [3, 4, 2, 1]],
    [{ sport: 'more' }, [3]],
    [{ sport: 'hike' }, [4]],
    [{ distance: 'lt20' }, [1]],
    [{ distance: '20to50' }, [2, 4]],
    [{ distance: 'gt50' }, [3]],
    [{ has: 'hr' }, [1]],
    [{ has: 'power' }, [4, 3]],
    [{ has: 'cadence' }, [4]],
    [{ has: 'gps' }, [2]],
    [{ text: 'MORNING' }, [1]],
  ] as const)('%j', (patch, expected) => expect(ids(patch)).toEqual(expected));

  it('keeps only clip overlaps and prefers one when the selection is gone', () => {
    const clip = { start: at('2024-05-03T10:30:00Z'), dur: 60, utc: true };
    expect(shownActivities(list, { ...DEFAULT_FILTERS, overlapOnly: true }, clip).map((a) => a.id)).toEqual([2]);
    expect(keptSelection('9', list, clip)).toBe('2');
    expect(keptSelection('4', list, clip)).toBe('4');
    expect(keptSelection(null, [], clip)).toBeNull();
  });
});

describe('texts', () => {
  it.each([
    [3, DEFAULT_FILTERS, 'No activities match these filters.'],
    [0, { ...DEFAULT_FILTERS, overlapOnly: true }, 'No activities overlap this clip.'],
    [0, { ...DEFAULT_FILTERS, date: '365' }, 'No activities in the last year.'],
    [0, DEFAULT_FILTERS, 'No activities in the last 30 days.'],
  ] as const)('empty list, %i loaded', (loaded, filters, text) => {
    expect(emptyListText(loaded, filters, { start: 0, dur: 1 })).toBe(text);
  });

  it.each([
    [['hr', 'cadence'], "power and temperature weren't recorded"],
    [['hr', 'power', 'cadence'], "temperature wasn't recorded"],
    [[], "heart rate, power, cadence and temperature weren't recorded"],
    [['hr', 'power', 'cadence', 'temp'], null],
  ])('missing channels of %j', (fields, text) => expect(missingChannelsText(fields)).toBe(text));
});

describe('route fitting', () => {
  it('thins to every n-th point plus the last', () => {
    expect(thinRoute([...Array(10).keys()], 3)).toEqual([0, 3, 6, 9]);
    expect(thinRoute([...Array(11).keys()], 3)).toEqual([0, 3, 6, 9, 10]);
    expect(thinRoute([1], 60)).toEqual([1]);
  });

  it('centres a route with one scale, north up, and needs two points', () => {
    const xy = fitRoute([[0, 0], [1, 2]], 100, 40, 5)!;
    // Two degrees of longitude against one of latitude in a 90 × 30 box: the height limits.
    expect(xy[0][0]).toBeCloseTo(20);
    expect(xy[1][0]).toBeCloseTo(80);
    expect(xy[0][1]).toBeCloseTo(35);
    expect(xy[1][1]).toBeCloseTo(5);
    expect(fitRoute([[0, 0]], 100, 40, 5)).toBeNull();
  });
});
