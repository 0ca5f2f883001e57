import { describe, expect, it } from 'vitest';
import { assignGaugeSources, convertGaugeUnits, pruneSelection, shiftKeyframes, sourceLabel, sourcesDuration } from './gaugeHelpers';
import { deepEqual, newId } from './jsonData';
import type { Gauge, Source } from './projectModel';
import type { Track } from '../commandTypes';

const track = (name: string, fields: string[], extra: Partial<Track> = {}): Track =>
  ({ name, source: 'gpx', duration: 100, sampleCount: 2, availableFields: fields, stats: [], samples: [], ...extra });
const source = (id: string, t: Track, offsetSec = 0, stretch = 1): Source => ({ id, filePath: `/x/${id}.gpx`, track: t, offsetSec, stretch });
// Partial styles and values, as gauges from older files may have them.
const gauge = (id: string, field: string, extra: Record<string, unknown> = {}): Gauge => ({
  id, kind: 'numeric', title: id, showTitle: true, visible: true, variant: 'x',
  layout: { x: 0, y: 0, w: 1, h: 1, z: 0, locked: false }, style: {}, value: { field }, ...extra,
}) as unknown as Gauge;

describe('sources', () => {
  it('spans the longest stretched source', () => {
    expect(sourcesDuration([source('a', track('A', []), 5, 2), source('b', track('B', []), -200)])).toBe(205);
    expect(sourcesDuration([])).toBe(0);
  });

  it('labels sources by track name, file name or Untitled', () => {
    expect(sourceLabel(source('a', track('Morning', [])), 0)).toBe('T1 · Morning');
    expect(sourceLabel({ ...source('a', track('', [])), filePath: 'C:\\rides\\b.fit' }, 1)).toBe('T2 · b.fit');
    expect(sourceLabel({ ...source('a', track('', [])), filePath: '' }, 2)).toBe('T3 · Untitled');
  });

  it('points gauges at the first source that has their channel', () => {
    const sources = [source('s1', track('A', ['speed'])), source('s2', track('B', ['hr', 'speed'], { startUnix: 1 }))];
    const gauges = [gauge('g1', 'hr'), gauge('g2', 'speed', { sourceId: 'gone' }), gauge('g3', 'time'), gauge('g4', 'power', { sourceId: 's2' })];
    const out = assignGaugeSources(gauges, sources);
    expect(out.map((g) => g.sourceId)).toEqual(['s2', undefined, 's2', 's2']);
    expect(assignGaugeSources(out, sources)).toBe(out);
  });
});

describe('units, keys and selection', () => {
  it('converts only units the user left at a default', () => {
    const out = convertGaugeUnits([gauge('a', 'speed', { value: { field: 'speed', unit: 'kmh' } }),
      gauge('b', 'speed', { value: { field: 'speed', unit: 'kn' } }), gauge('c', 'temp')], 'imperial', 'metric');
    expect(out.map((g) => g.value.unit)).toEqual(['mph', 'kn', 'f']);
  });

  it('moves late keys with the clip end and keeps early ones', () => {
    const channels = { o: { kind: 'scalar' as const, enabled: true, keys: [
      { id: '1', t: 0, ease: 'linear' }, { id: '2', t: 4, ease: 'linear' }, { id: '3', t: 9, ease: 'linear' },
    ] } };
    expect(shiftKeyframes(channels, 10, -9.5).o.keys.map((k) => k.t)).toEqual([0, 4, 0]);
    expect(shiftKeyframes(channels, 4, 2).o.keys.map((k) => k.t)).toEqual([0, 6, 11]);
    expect(shiftKeyframes(channels, 10, 0)).toBe(channels);
  });

  it('prunes the selection to what exists', () => {
    const gauges = [gauge('a', 'speed', { timeline: { enabled: true, clips: [{ id: 'c1', start: 0, end: 1, channels: {} }] } })];
    expect(pruneSelection(gauges, { selectedId: 'b', selectedIds: ['a', 'b'], selectedClipIds: ['c1', 'c9'] }))
      .toEqual({ selectedId: 'a', selectedIds: ['a'], selectedClipIds: ['c1'] });
  });

  it('compares JSON-like data with absent members as missing', () => {
    expect(deepEqual({ a: 1, b: undefined }, { a: 1 })).toBe(true);
    expect(deepEqual([1, { x: [2] }], [1, { x: [2] }])).toBe(true);
    expect(deepEqual({ a: 1 }, { a: '1' })).toBe(false);
    expect(deepEqual([1], { 0: 1 })).toBe(false);
    expect(newId('kf')).toMatch(/^kf_[0-9a-f]{8}$/);
  });
});
