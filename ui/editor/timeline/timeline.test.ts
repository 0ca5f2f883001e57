import { describe, expect, it } from 'vitest';
import type { Clip, Gauge } from '../../app/store';
import { draggedGauges, keyMarkers, snapClipTime, visibleClips } from './clipDrag';
import { repeatPlan } from './RepeatClip';
import { timelineKeyAction } from './timelineKeys';
import {
  MAX_CONTENT_PX, contentWidth, formatTickLabel, pxPerSecond, subdivisions, tickStep, timelineTicks, zoomLimits,
} from './timeScale';
import { followingClipSelection } from './useSelectionFollowsGauges';

const clip = (id: string, start: number, end: number): Clip => ({ id, start, end, channels: {} });
const lane = (id: string, clips: Clip[]): Gauge => ({ id, timeline: { enabled: true, clips } }) as unknown as Gauge;

describe('ruler', () => {
  it.each([
    [0, 0.5, '0s'], [1.5, 0.5, '1.5s'], [2, 0.2, '2s'], [12, 5, '12s'], [59.96, 10, '1:00'],
    [65, 5, '1:05'], [65.5, 0.5, '1:05.5'], [605.5, 0.5, '10:05.5'], [3725, 60, '1:02:05'], [0.3, 0.1, '0.3s'],
  ])('labels %s s at a %s-s step as %s', (t, step, label) => {
    expect(formatTickLabel(t, step)).toBe(label);
  });

  it('picks the first step at least 64 px long and subdivides wide steps', () => {
    expect([tickStep(240), subdivisions(tickStep(240), 240)]).toEqual([0.5, 2]);
    expect([tickStep(100), subdivisions(tickStep(100), 100)]).toEqual([1, 2]);
    expect([tickStep(1), subdivisions(tickStep(1), 1)]).toEqual([120, 2]);
    expect(tickStep(1e-4)).toBe(8 * 86400);
    expect(subdivisions(5, 50)).toBe(5);
  });

  it('lists ticks only inside the asked window and the extent', () => {
    const ticks = timelineTicks(-5, 20, 3, 100);
    expect(ticks.map((t) => t.t)).toEqual([0, 0.5, 1, 1.5, 2, 2.5, 3]);
    expect(ticks.filter((t) => t.major).map((t) => t.t)).toEqual([0, 1, 2, 3]);
  });
});

describe('zoom', () => {
  it('keeps a 3-hour timeline under 30,000,000 px at full zoom', () => {
    const z = zoomLimits(1200, 3 * 3600);
    expect(z.maximum).toBeLessThanOrEqual(240);
    const pps = pxPerSecond(z, 1e9);
    expect(contentWidth(1200, 3 * 3600, pps)).toBeLessThanOrEqual(MAX_CONTENT_PX);
    expect(pxPerSecond(z, 1)).toBeCloseTo(1200 / 10800);
  });

  it('fits a long extent even when the fit exceeds the maximum', () => {
    const z = zoomLimits(1200, 2);
    expect([z.maxZoom, pxPerSecond(z, 5)]).toEqual([1, 600]);
  });
});

describe('snapping and dragging', () => {
  const ctx = { playhead: 5.02, edges: [8], extent: 20, pps: 100, fps: 30 };

  it.each([
    ['to the playhead', 5.05, 5.02 + 0, true],
    ['to another clip edge', 7.96, 8, true],
    ['to a whole second', 2.97, 3, true],
    ['nowhere, rounded to frames', 2.5, Math.round(2.5 * 30) / 30, false],
  ])('snaps %s', (_, t, expected, snapped) => {
    const r = snapClipTime(t, ctx);
    expect(r.snapped).toBe(snapped);
    expect(r.t).toBeCloseTo(Math.round(expected * 30) / 30, 6);
  });

  const base = [lane('a', [clip('a1', 1, 3), clip('a2', 4, 6)]), lane('b', [clip('b1', 10, 12)])];
  const originals = (ids: string[]) => new Map(base.flatMap((g) => g.timeline!.clips).filter((c) => ids.includes(c.id)).map((c) => [c.id, c]));

  it('stops a group dragged left when the earliest clip reaches 0', () => {
    const out = draggedGauges(base, { kind: 'move', pressedId: 'a2', originals: originals(['a1', 'a2']) }, -3.5, { ...ctx, playhead: 50, edges: [] });
    expect(out[0].timeline!.clips.map((c) => [c.start, c.end])).toEqual([[0, 2], [3, 5]]);
    expect(out[1]).toBe(base[1]);
  });

  it('snaps a right edge to the playhead and keeps a left edge a frame short of the end', () => {
    const right = draggedGauges(base, { kind: 'right', pressedId: 'a2', originals: originals(['a2']) }, -0.95, { ...ctx, edges: [1, 3, 10, 12] });
    expect(right[0].timeline!.clips[1].end).toBeCloseTo(151 / 30, 6);
    const left = draggedGauges(base, { kind: 'left', pressedId: 'a1', originals: originals(['a1']) }, 5, { ...ctx, playhead: 50, edges: [] });
    expect(left[0].timeline!.clips[0].start).toBeCloseTo(3 - 1 / 30);
  });

  it('draws blocks inside the window, skipping ones under 4 px from the last, but always the dragged one', () => {
    const clips = [clip('x', 0, 1), clip('y', 0.01, 1), clip('z', 50, 51), clip('w', 500, 501)];
    expect(visibleClips(clips, 10, -100, 600).map((c) => c.id)).toEqual(['x', 'z']);
    expect(visibleClips(clips, 10, -100, 600, 'w').map((c) => c.id)).toEqual(['x', 'z', 'w']);
  });

  it('marks keys once per pixel', () => {
    const c: Clip = { id: 'k', start: 0, end: 10, channels: {
      a: { kind: 'scalar', enabled: true, keys: [0, 0.001, 1, 2].map((t, i) => ({ id: `a${i}`, t, v: 0, ease: 'linear' })) },
      b: { kind: 'scalar', enabled: true, keys: [{ id: 'b', t: 1, v: 0, ease: 'linear' }] },
    } };
    expect(keyMarkers(c, 10)).toEqual([0, 10, 20]);
  });
});

describe('keys, selection and repeat notes', () => {
  const ctx = { hasSelection: true, hasClipboard: false, canSplit: true, popoverOpen: false };
  const ev = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean; shiftKey: boolean }> = {}) =>
    ({ key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods });

  it.each([
    [ev('c', { ctrlKey: true }), ctx, 'copy'],
    [ev('V', { metaKey: true }), ctx, null],
    [ev('a', { ctrlKey: true }), { ...ctx, hasSelection: false }, 'selectAll'],
    [ev('d', { ctrlKey: true }), { ...ctx, hasSelection: false }, null],
    [ev('s'), ctx, 'split'],
    [ev('s', { altKey: true }), ctx, null],
    [ev('b', { ctrlKey: true }), { ...ctx, canSplit: false }, null],
    [ev('Delete'), { ...ctx, hasSelection: false }, 'remove'],
    [ev('Backspace'), ctx, 'remove'],
    [ev('Escape'), { ...ctx, popoverOpen: true }, null],
    [ev('Escape'), ctx, 'clear'],
    [ev('z', { ctrlKey: true }), ctx, null],
  ])('%o in %o → %s', (e, c, action) => {
    expect(timelineKeyAction(e, c)).toBe(action);
  });

  it('selects the playhead clip of each selected gauge, primary last, unless each already owns a selected clip', () => {
    const gauges = [lane('a', [clip('a1', 0, 5), clip('a2', 5, 9)]), lane('b', [clip('b1', 0, 9)])];
    const s = { gauges, currentTime: 6, selectedIds: ['b', 'a'], selectedId: 'b', selectedClipIds: [] as string[] };
    expect(followingClipSelection(s)).toEqual(['a2', 'b1']);
    expect(followingClipSelection({ ...s, selectedClipIds: ['a1', 'b1'] })).toBeNull();
  });

  it.each([
    [25, 30, 2, 'sec', 3, 2, 'Adds 2 copies, 2.00 s apart (only 2 fit)'],
    [25, 30, 0, 'sec', 3, 0, 'Set a spacing above 0'],
    [29.5, 30, 1, 'sec', 3, 0, 'No room — the clip already ends near the end of the video'],
    [5, 0, 15, 'frame', 1, 1, 'Adds 1 copy, 0.50 s apart'],
  ] as const)('repeat from %s in %s s every %s %s × %s adds %s', (end, duration, spacing, unit, count, n, note) => {
    expect(repeatPlan(end, duration, spacing, unit, count, 30)).toMatchObject({ n, note });
  });
});
