import { describe, expect, it } from 'vitest';
import type { Gauge, Zone } from '../../../app/store';
import { createGauge, defaultGaugeSize } from '../../../gauges';
import { findUnit } from '../../../telemetry/units';
import { arrangeGauges } from './arrange';
import { applyField, backZ, duplicateGauge, exportFileName, frontZ } from './gaugeActions';
import { clampSizePx, rangeFromDisplay, rangeToDisplay } from './range';
import { applyVariant, variantSwitchLayout } from './variantSwitch';
import { addZone, removeZone, setZoneUpper, zoneWellColor } from './zones';

const box = (id: string, x: number, w: number, locked = false): Gauge => {
  const g = createGauge('speedometer', 'metric');
  return { ...g, id, layout: { ...g.layout, x, y: 0.1, w, h: 0.1, locked } };
};
const ink = (g: Gauge) => ({ x: g.layout.x, y: g.layout.y, w: g.layout.w, h: g.layout.h });

describe('arrange', () => {
  it('distributes four gauges: first stays, last flush, middle equal gaps', () => {
    const list = [box('a', 0, 0.1), box('b', 0.15, 0.1), box('c', 0.2, 0.1), box('d', 0.6, 0.2)];
    const out = arrangeGauges(list, ['a', 'b', 'c', 'd'], ink, { distribute: 'x' })!;
    const xs = out.map((g) => g.layout.x);
    expect(xs[0]).toBe(0);
    expect(xs[3]).toBeCloseTo(0.6);
    // Space 0.1..0.6 minus two widths of 0.1 leaves three gaps of 0.1.
    expect(xs[1]).toBeCloseTo(0.2);
    expect(xs[2]).toBeCloseTo(0.4);
  });

  it('keeps a locked middle gauge and spaces the others either side', () => {
    const list = [box('a', 0, 0.1), box('b', 0.12, 0.1), box('m', 0.5, 0.1, true), box('c', 0.65, 0.1), box('d', 0.9, 0.1)];
    const out = arrangeGauges(list, list.map((g) => g.id), ink, { distribute: 'x' })!;
    const x = Object.fromEntries(out.map((g) => [g.id, g.layout.x]));
    expect(x.m).toBe(0.5);
    expect(x.b).toBeCloseTo(0.25);
    expect(x.c).toBeCloseTo(0.7);
    expect(x.d).toBeCloseTo(0.9);
  });

  it.each([
    ['left', [0, 0, 0]], ['right', [0.5, 0.4, 0.4]], ['hcenter', [0.25, 0.2, 0.2]],
  ] as const)('aligns %s edges, locked gauges stay', (edge, want) => {
    const list = [box('a', 0, 0.1), box('b', 0.3, 0.2), box('c', 0.4, 0.2)];
    const out = arrangeGauges(list, ['a', 'b', 'c'], ink, { align: edge })!;
    out.forEach((g, i) => expect(g.layout.x).toBeCloseTo(want[i]));
    const locked = [box('a', 0, 0.1, true), box('b', 0.3, 0.2)];
    expect(arrangeGauges(locked, ['a', 'b'], ink, { align: 'left' })![0].layout.x).toBe(0);
  });
});

describe('variant switch', () => {
  it('takes the round proportions at the same relative scale around the centre, inside the frame', () => {
    const g = createGauge('speedometer', 'metric', { variant: 'mini' });
    const wide = { ...g, layout: { ...g.layout, x: 0.9, y: 0.02, w: 0.2, h: 0.1 } };
    const aspect = 9 / 16;
    const a = defaultGaugeSize('speedometer', 'mini', aspect);
    const b = defaultGaugeSize('speedometer', 'circular', aspect);
    const out = variantSwitchLayout(wide, 'circular', aspect);
    const scale = Math.sqrt((0.2 * 0.1) / (a.w * a.h));
    expect(out.w).toBeCloseTo(Math.min(1, b.w * scale));
    expect(out.h).toBeCloseTo(Math.min(1, b.h * scale));
    expect(out.x + out.w).toBeLessThanOrEqual(1);
    expect(out.y).toBeGreaterThanOrEqual(0);
    const locked = { ...wide, layout: { ...wide.layout, locked: true } };
    expect(variantSwitchLayout(locked, 'circular', aspect)).toBe(locked.layout);
    const copy = structuredClone(wide);
    applyVariant(copy, 'circular', aspect);
    expect(copy.style.mapShape).toBe('circle');
    applyVariant(copy, 'mini', aspect);
    expect(copy.style.mapShape).toBe('rounded');
  });
});

describe('zones', () => {
  const z = (from: number, to: number, label: string): Zone => ({ from, to, color: '#fff', label });
  it('gives a removed zone its range to the next and renumbers default labels only', () => {
    const out = removeZone([z(0, 10, 'ZONE 1'), z(10, 20, 'ZONE 2'), z(20, 30, 'ZONE 3')], 1);
    expect(out).toEqual([z(0, 10, 'ZONE 1'), z(10, 30, 'ZONE 2')]);
    expect(removeZone([z(0, 10, 'Easy'), z(10, 20, 'Hard'), z(20, 30, 'Max')], 0).map((x) => [x.from, x.label])).toEqual([[0, 'Hard'], [20, 'Max']]);
    expect(removeZone([z(0, 1, 'ZONE 1')], 0)).toHaveLength(1);
  });
  it('chains bounds and adds as wide as the last', () => {
    expect(setZoneUpper([z(0, 10, 'a'), z(10, 20, 'b')], 0, 12)[1].from).toBe(12);
    expect(addZone([z(0, 10, 'a'), z(10, 10.5, 'b')]).at(-1)).toEqual({ from: 10.5, to: 11.5, color: '#9aa3ad', label: 'ZONE 3' });
  });
  it.each([['#abc', '#aabbcc'], ['#A1B2C3', '#A1B2C3'], ['red', '#9aa3ad']])('well shows %s as %s', (c, want) => {
    expect(zoneWellColor(c)).toBe(want);
  });
});

describe('range and sizes', () => {
  const minkm = findUnit('pace', 'minkm');
  it('swaps a pace range both ways, the faster pace as the maximum speed', () => {
    const [lo, hi] = rangeFromDisplay(6, 4, minkm);
    expect(lo).toBeCloseTo(16.666667 / 6);
    expect(hi).toBeCloseTo(16.666667 / 4);
    const [a, b] = rangeToDisplay(lo, hi, minkm);
    expect(a).toBeCloseTo(4);
    expect(b).toBeCloseTo(6);
    expect(rangeToDisplay(2, undefined, findUnit('speed', 'kmh'))).toEqual([expect.closeTo(7.2), undefined]);
  });
  it.each([[10, 1920, 39], [50000, 1920, 19200], [500.4, 1920, 500]])('typed %f px in %i is %i', (px, side, want) => {
    expect(clampSizePx(px, side)).toBe(want);
  });
});

describe('header and field edits', () => {
  it('moves z only when not already alone at that end', () => {
    const list = [box('a', 0, 0.1), box('b', 0, 0.1)].map((g, i) => ({ ...g, layout: { ...g.layout, z: i } }));
    expect(frontZ(list, 'b')).toBeNull();
    expect(frontZ(list, 'a')).toBe(2);
    expect(backZ(list, 'b')).toBe(-1);
  });
  it('duplicates offset, on top, unlocked, with new clip ids, centre kept in frame', () => {
    const g = { ...box('a', 0.95, 0.1, true), timeline: { enabled: true, clips: [{ id: 'c1', start: 0, end: 1, channels: {} }] } };
    const d = duplicateGauge([g], g);
    expect(d.id).not.toBe('a');
    expect(d.layout).toMatchObject({ x: 0.95, y: expect.closeTo(0.13), locked: false, z: g.layout.z + 1 });
    expect(d.timeline!.clips[0].id).not.toBe('c1');
    expect(exportFileName({ ...g, title: 'a/b: c' })).toBe('a b c.gauge.json');
  });
  it('keeps a custom title across a field change, follows a default one', () => {
    const g = createGauge('speedometer', 'metric');
    const custom = structuredClone({ ...g, title: 'My speed' });
    applyField(custom, 'hr', 'metric', null);
    expect(custom.title).toBe('My speed');
    expect(custom.value).toMatchObject({ field: 'hr', decimals: 0 });
    expect(custom.value.min).toBeUndefined();
    const plain = structuredClone({ ...g, title: 'speed ' });
    applyField(plain, 'power', 'metric', null);
    expect(plain.title).toBe('Power');
  });
});
