// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { createAppStore } from './appStore';
import { splittableClips } from './clipEdits';
import type { Clip, Gauge, Keyframe } from './projectModel';

const key = (id: string, t: number, v: number, ease = 'linear'): Keyframe => ({ id, t, v, ease });
const clip = (id: string, start: number, end: number, channels: Clip['channels'] = {}): Clip => ({ id, start, end, channels });
const gauge = (id: string, clips: Clip[] | null, enabled = true): Gauge => ({
  id, kind: 'speed', title: id, showTitle: true, visible: true, variant: 'numeric',
  layout: { x: 0, y: 0, w: 0.1, h: 0.1, z: 0, locked: false }, style: {}, value: { field: 'speed' },
  ...(clips ? { timeline: { enabled, clips } } : {}),
}) as unknown as Gauge;

// A 4-s clip with a 1.5-s fade in and out.
const faded = () => clip('c1', 0, 4, {
  opacity: { kind: 'scalar', enabled: true, keys: [key('k0', 0, 0, 'easeOut'), key('k1', 1.5, 1), key('k2', 2.5, 1, 'easeIn'), key('k3', 4, 0)] },
});

function storeWith(gauges: Gauge[], extra: Record<string, unknown> = {}) {
  const store = createAppStore();
  store.setState({ gauges, duration: 30, ...extra });
  return store;
}
const clipsOf = (store: ReturnType<typeof createAppStore>, gaugeId: string) =>
  store.getState().gauges.find((g) => g.id === gaugeId)!.timeline!.clips;

beforeEach(() => localStorage.clear());

describe('splitting clips', () => {
  it.each([
    ['half a frame after the start', 10 + 1 / 60, false],
    ['one frame after the start', 10 + 1 / 30, true],
    ['one frame before the end', 20 - 1 / 30, true],
    ['at the very end', 20, false],
  ])('%s: split %s', (_, t, splits) => {
    const store = storeWith([gauge('g', [clip('c', 10, 20)])]);
    store.getState().splitClipsAt(['c'], t);
    expect(clipsOf(store, 'g')).toHaveLength(splits ? 2 : 1);
    expect(store.getState().canUndo).toBe(splits);
  });

  it('cuts a fade-in with a key at the cut on both sides and selects the right half', () => {
    const store = storeWith([gauge('g', [faded()])]);
    store.getState().splitClipsAt(['c1'], 0.75);
    const [left, right] = clipsOf(store, 'g');
    expect([left.id, left.start, left.end, right.start, right.end]).toEqual(['c1', 0, 0.75, 0.75, 4]);
    expect(left.channels.opacity.keys.map((k) => [k.t, +k.v!.toFixed(4)])).toEqual([[0, 0], [0.75, 0.75]]);
    expect(right.channels.opacity.keys.map((k) => [+k.t.toFixed(4), +k.v!.toFixed(4)])).toEqual([[0, 0.75], [0.75, 1], [1.75, 1], [3.25, 0]]);
    expect(right.channels.opacity.keys[0].ease).toBe('easeOut');
    expect(new Set(right.channels.opacity.keys.map((k) => k.id)).size).toBe(4);
    expect(right.id).not.toBe('c1');
    expect(store.getState().selectedClipIds).toEqual([right.id]);
  });

  it('splits the selected clips at the playhead, else the primary gauge clip there', () => {
    const base = { gauges: [gauge('a', [clip('a1', 0, 10)]), gauge('b', [clip('b1', 0, 10)])], currentTime: 5, project: { fps: 30 } };
    expect(splittableClips({ ...base, selectedClipIds: ['b1'], selectedId: 'a' })).toEqual(['b1']);
    expect(splittableClips({ ...base, selectedClipIds: [], selectedId: 'a' })).toEqual(['a1']);
    expect(splittableClips({ ...base, selectedClipIds: [], selectedId: null })).toEqual([]);
  });
});

describe('duplicating and repeating', () => {
  it.each([
    ['a clip inside the video', 2, 4, 10, [4, 6]],
    ['a clip ending at the video end goes to the playhead', 26, 30, 10, [10, 14]],
    ['with the copy cut to the duration', 26, 30, 28, [28, 30]],
    ['with the playhead in the last frame, no copy', 26, 30, 30 - 1 / 60, null],
  ])('%s', (_, start, end, playhead, expected) => {
    const store = storeWith([gauge('g', [clip('c', start, end)])], { currentTime: playhead });
    store.getState().duplicateClips(['c']);
    const clips = clipsOf(store, 'g');
    if (expected === null) expect(clips).toHaveLength(1);
    else expect([clips[1].start, clips[1].end]).toEqual(expected);
  });

  it('repeats 2 s × 3 on a clip ending 5 s before the end as 2 copies', () => {
    const store = storeWith([gauge('g', [clip('c', 20, 25)])]);
    store.getState().duplicateClipEvery('c', 2, 'sec', 3);
    expect(clipsOf(store, 'g').map((c) => [c.start, c.end])).toEqual([[20, 25], [22, 27], [24, 29]]);
    expect(store.getState().selectedClipIds).toHaveLength(2);
  });

  it('refuses a spacing of 0 and makes at most 1,000 copies', () => {
    const store = storeWith([gauge('g', [clip('c', 0, 0.5)])], { duration: 0 });
    store.getState().duplicateClipEvery('c', 0, 'sec', 5);
    expect(clipsOf(store, 'g')).toHaveLength(1);
    store.getState().duplicateClipEvery('c', 15, 'frame', 5000);
    const clips = clipsOf(store, 'g');
    expect(clips).toHaveLength(1001);
    expect(clips[1].start).toBeCloseTo(0.5);
  });
});

describe('timing, labels and keys', () => {
  it('resizing a faded 4-s clip to 6 s moves the fade-out keys only', () => {
    const store = storeWith([gauge('g', [faded()])]);
    store.getState().updateClipTiming('c1', 0, 6);
    expect(clipsOf(store, 'g')[0].channels.opacity.keys.map((k) => k.t)).toEqual([0, 1.5, 4.5, 6]);
  });

  it('clamps the start at 0 and keeps at least one frame', () => {
    const store = storeWith([gauge('g', [clip('c', 2, 4)])]);
    store.getState().updateClipTiming('c', -3, -5);
    const c = clipsOf(store, 'g')[0];
    expect([c.start, c.end]).toEqual([0, 1 / 30]);
  });

  it('stores the label trimmed and removes an empty one', () => {
    const store = storeWith([gauge('g', [clip('c', 0, 4)])]);
    store.getState().setClipLabel('c', '  Fade in ');
    expect(clipsOf(store, 'g')[0].label).toBe('Fade in');
    store.getState().setClipLabel('c', '   ');
    expect(clipsOf(store, 'g')[0]).not.toHaveProperty('label');
  });

  it('keeps keys sorted when adding and moving them; one undo step each', () => {
    const store = storeWith([gauge('g', [clip('c', 0, 4)])]);
    const s = store.getState();
    s.addKeyframe('c', 'opacity', 'scalar', key('a', 2, 1));
    s.addKeyframe('c', 'opacity', 'scalar', key('b', 1, 0));
    s.updateKeyframe('c', 'opacity', 'b', { t: 3 });
    expect(clipsOf(store, 'g')[0].channels.opacity.keys.map((k) => k.id)).toEqual(['a', 'b']);
    s.removeKeyframe('c', 'opacity', 'a');
    expect(clipsOf(store, 'g')[0].channels.opacity.keys.map((k) => k.id)).toEqual(['b']);
    s.undo();
    expect(clipsOf(store, 'g')[0].channels.opacity.keys.map((k) => k.id)).toEqual(['a', 'b']);
  });

  it('does nothing for clip ids that no longer exist', () => {
    const store = storeWith([gauge('g', [clip('c', 0, 4)])]);
    const before = store.getState().gauges;
    const s = store.getState();
    s.updateClipTiming('gone', 1, 2);
    s.setClipLabel('gone', 'x');
    s.removeClips(['gone']);
    s.splitClipsAt(['gone'], 1);
    s.duplicateClips(['gone']);
    s.duplicateClipEvery('gone', 1, 'sec', 2);
    s.addKeyframe('gone', 'opacity', 'scalar', key('k', 0, 1));
    s.setChannelEnabled('gone', 'opacity', false);
    s.removeChannel('gone', 'opacity');
    expect(store.getState().gauges).toBe(before);
    expect(store.getState().canUndo).toBe(false);
  });
});

describe('timelines, clipboard and selection', () => {
  it('enabling a gauge without clips gives it a full-length clip; ensureAllTimelines covers the rest without a step', () => {
    const store = storeWith([gauge('a', [], false), gauge('b', null)]);
    store.getState().setGaugeTimelineEnabled('a', true);
    expect(clipsOf(store, 'a').map((c) => [c.start, c.end])).toEqual([[0, 30]]);
    store.getState().undo();
    // Undo recomputes the duration from the (absent) sources.
    store.setState({ duration: 30 });
    store.getState().ensureAllTimelines();
    expect(store.getState().gauges[1].timeline).toMatchObject({ enabled: true, clips: [{ start: 0, end: 30 }] });
    expect(store.getState().gauges[0].timeline).toEqual({ enabled: false, clips: [] });
    expect(store.getState().canRedo).toBe(true);
  });

  it('pastes a clip copied from a deleted gauge onto the primary gauge, shifted to the playhead', () => {
    const store = storeWith([gauge('a', [clip('a1', 2, 4)]), gauge('b', [])], { selectedId: 'b', selectedIds: ['b'] });
    store.getState().copyClips(['a1']);
    store.setState({ gauges: store.getState().gauges.slice(1) });
    store.setState({ currentTime: 7 });
    store.getState().pasteClips();
    expect(clipsOf(store, 'b').map((c) => [c.start, c.end])).toEqual([[7, 9]]);
    expect(store.getState().gauges[0].timeline!.enabled).toBe(true);
  });

  it('pastes onto the selected clip gauge when the clipboard comes from another one, keeping the clipboard', () => {
    const store = storeWith([gauge('a', [clip('a1', 2, 4)]), gauge('b', [clip('b1', 10, 12)])], { currentTime: 5 });
    store.getState().copyClips(['a1']);
    const clipboard = store.getState().clipboard;
    store.getState().selectClips(['b1']);
    store.getState().pasteAtPlayhead();
    expect(clipsOf(store, 'b').map((c) => c.start)).toEqual([10, 5]);
    expect(clipsOf(store, 'a')).toHaveLength(1);
    expect(store.getState().clipboard).toBe(clipboard);
  });

  it('selecting clips selects the owning gauge; nudging stops at 0 as one step', () => {
    const store = storeWith([gauge('a', [clip('a1', 1, 2)]), gauge('b', [clip('b1', 0.5, 3)])]);
    store.getState().selectClips(['a1', 'b1']);
    expect([store.getState().selectedId, store.getState().selectedIds]).toEqual(['b', ['b']]);
    store.getState().nudgeClips(-2);
    expect([clipsOf(store, 'a')[0].start, clipsOf(store, 'b')[0].start]).toEqual([0.5, 0]);
    store.getState().undo();
    expect(clipsOf(store, 'a')[0].start).toBe(1);
  });

  it('cut removes the selection; select all takes only enabled timelines', () => {
    const store = storeWith([gauge('a', [clip('a1', 0, 2)]), gauge('b', [clip('b1', 0, 2)], false)]);
    store.getState().selectAllClips();
    expect(store.getState().selectedClipIds).toEqual(['a1']);
    store.getState().cutClips();
    expect(clipsOf(store, 'a')).toEqual([]);
    expect(store.getState().selectedClipIds).toEqual([]);
    expect(store.getState().clipboard).toHaveLength(1);
  });
});
