import { describe, expect, it } from 'vitest';
import type { Clip, Keyframe, Timeline } from '../../app/store/projectModel';
import { formatAnimColor, mixAnimColor, parseAnimColor } from './animColor';
import { ACTIVE_CLIP_EPSILON, activeClipAt, clipValuesAt } from './clips';
import { easeProgress, namedEase, solveCubicBezier } from './ease';
import { colorAt, scalarAt, sortedKeys } from './keys';

const key = (t: number, v: number, ease = 'linear', bezier?: Keyframe['bezier']): Keyframe =>
  ({ id: `kf_${t}_${v}`, t, v, ease, ...(bezier ? { bezier } : {}) });
const colorKey = (t: number, color: string, ease = 'linear'): Keyframe => ({ id: `kf_${t}`, t, color, ease });
const clip = (id: string, start: number, end: number, channels: Clip['channels'] = {}): Clip => ({ id, start, end, channels });
const timeline = (...clips: Clip[]): Timeline => ({ enabled: true, clips });

describe('eases', () => {
  it.each([
    ['linear', 1, 5],
    ['easeIn', 1, 2.5],
    ['easeOut', 1, 7.5],
    ['easeInOut', 1, 5],
    ['easeInOut', 0.5, 1.25],
    ['hold', 1, 0],
    ['hold', 1.999, 0],
    ['hold', 2, 10],
    ['hold', 3, 10],
    ['unknown', 1, 5],
  ])('%s from (0 s, 0) to (2 s, 10) gives at %d s %d', (ease, t, v) => {
    expect(scalarAt([key(0, 0, ease), key(2, 10)], t)).toBeCloseTo(v, 12);
  });

  it('solves Bezier curves, overshooting with y outside 0..1', () => {
    expect(easeProgress({ ease: 'bezier', bezier: [0.42, 0, 0.58, 1] }, 0.5)).toBeCloseTo(0.5, 6);
    const back = [key(0, 0, 'bezier', [0.3, -0.5, 0.7, 1.5]), key(1, 10)];
    const values = Array.from({ length: 99 }, (_, i) => scalarAt(back, (i + 1) / 100));
    expect(Math.min(...values)).toBeLessThan(0);
    expect(Math.max(...values)).toBeGreaterThan(10);
    expect(scalarAt([key(0, 0, 'bezier'), key(2, 10)], 0.5)).toBeCloseTo(2.5, 12);
    // Control x values outside 0..1 are clamped, so the curve stays a function of x.
    expect(easeProgress({ ease: 'bezier', bezier: [-3, 0, 7, 1] }, 0.5)).toBeCloseTo(solveCubicBezier(0, 0, 1, 1, 0.5), 12);
    expect([solveCubicBezier(0.2, 0.1, 0.4, 1, -1), solveCubicBezier(0.2, 0.1, 0.4, 1, 2)]).toEqual([0, 1]);
    expect(Number.isNaN(solveCubicBezier(0.2, 0.1, 0.4, 1, NaN))).toBe(true);
    expect(Number.isFinite(solveCubicBezier(5, 0, -4, 1, 0.3))).toBe(true);
    for (let i = 1; i < 100; i++) {
      const p = i / 100;
      const s = solveCubicBezier(0.25, 0.1, 0.25, 1, p);
      expect(s).toBeGreaterThanOrEqual(0);
      expect(s).toBeLessThanOrEqual(1);
    }
    expect(namedEase('easeOut', 0.25)).toBeCloseTo(0.4375, 12);
  });
});

describe('keys', () => {
  it('evaluates unsorted keys as sorted and leaves the stored order alone', () => {
    const keys = [key(2, 10), key(0, 0)];
    expect(scalarAt(keys, 1)).toBe(5);
    expect(keys.map((k) => k.t)).toEqual([2, 0]);
    const sorted = [key(0, 0), key(2, 10)];
    expect(sortedKeys(sorted)).toBe(sorted);
  });

  it('applies the first of two keys at one time exactly then, the second just after', () => {
    const keys = [key(0, 0), key(1, 5), key(1, 8), key(2, 10)];
    expect(scalarAt(keys, 1)).toBe(5);
    expect(scalarAt(keys, 1.5)).toBe(9);
    expect(scalarAt(keys, 1 + 1e-9)).toBeCloseTo(8, 6);
    const start = [key(1, 3), key(1, 4), key(2, 10)];
    expect(scalarAt(start, 0)).toBe(3);
    expect(scalarAt(start, 1)).toBe(3);
    expect(scalarAt(start, 1.5)).toBe(7);
  });

  it('falls back without keys', () => {
    expect(scalarAt([], 1, 7)).toBe(7);
    expect(scalarAt(undefined, 1)).toBe(0);
    expect(colorAt([], 1)).toBe('#ffffff');
  });
});

describe('colours', () => {
  it.each([
    [['#ff0000', '#0000ff'], 'rgb(128, 0, 128)'],
    [['#f00', '#ff0000'], 'rgb(255, 0, 0)'],
    [['rgba(0,0,0,0.5)', 'rgba(0,0,0,1)'], 'rgba(0, 0, 0, 0.75)'],
    [['not a colour', '#000000'], 'rgb(128, 128, 128)'],
    [['#ff0000zz', '#ff000000'], 'rgba(255, 0, 0, 0.5)'],
    [['RGB(10 20 30 / 0.2)', 'rgb(10, 20, 30)'], 'rgba(10, 20, 30, 0.6)'],
  ])('mixes %o halfway to %s', ([a, b], mixed) => {
    expect(colorAt([colorKey(0, a), colorKey(2, b)], 1)).toBe(mixed);
  });

  it('gives the key text back outside the key range', () => {
    const keys = [colorKey(1, ' #F00 '), colorKey(2, 'hsl(0 1 1)')];
    expect(colorAt(keys, 0)).toBe(' #F00 ');
    expect(colorAt(keys, 5)).toBe('hsl(0 1 1)');
  });

  it.each([
    ['#ff0000zz', { r: 255, g: 0, b: 0, a: 1 }],
    ['#80ff0080', { r: 128, g: 255, b: 0, a: 128 / 255 }],
    ['#f008', { r: 255, g: 0, b: 0, a: 0x88 / 255 }],
    ['#0g0000', { r: 255, g: 255, b: 255, a: 1 }],
    ['#12345', { r: 255, g: 255, b: 255, a: 1 }],
    ['rgba(1.6, 2, 3, 0.25)', { r: 2, g: 2, b: 3, a: 0.25 }],
    ['rgb(1.2.3, 4, 5)', { r: 255, g: 255, b: 255, a: 1 }],
    ['', { r: 255, g: 255, b: 255, a: 1 }],
    [undefined, { r: 255, g: 255, b: 255, a: 1 }],
  ])('reads %s', (text, color) => {
    const c = parseAnimColor(text);
    expect(c.a).toBeCloseTo(color.a, 12);
    expect({ ...c, a: 0 }).toEqual({ ...color, a: 0 });
  });

  it('writes clamped, rounded components', () => {
    expect(formatAnimColor({ r: -4, g: 300, b: 12.5, a: 2 })).toBe('rgb(0, 255, 13)');
    expect(formatAnimColor({ r: 0, g: 0, b: 0, a: 0.12345 })).toBe('rgba(0, 0, 0, 0.123)');
    expect(formatAnimColor({ r: 0, g: 0, b: 0, a: 0.5 })).toBe('rgba(0, 0, 0, 0.5)');
    expect(formatAnimColor({ r: 0, g: 0, b: 0, a: -1 })).toBe('rgba(0, 0, 0, 0)');
    expect(mixAnimColor({ r: 0, g: 0, b: 0, a: 0 }, { r: 1, g: 2, b: 3, a: 1 }, 0.5)).toEqual({ r: 0.5, g: 1, b: 1.5, a: 0.5 });
  });
});

describe('clips', () => {
  const a = clip('a', 0, 5);
  const b = clip('b', 5, 10);

  it.each([
    [5, undefined, 'b'],
    [10, 10, 'b'],
    [10, undefined, 'b'],
    [10, 20, null],
    [5 - 5e-7, 20, 'b'],
    [4.99, 20, 'a'],
    [-1, 20, null],
  ])('at %d s with the video ending at %s shows %s', (t, end, id) => {
    const active = activeClipAt(timeline(a, b), t, end);
    expect(active?.clip.id ?? null).toBe(id);
    if (active) expect(active.localT).toBeCloseTo(t - active.clip.start, 12);
  });

  it('prefers the later start, then the later clip', () => {
    const tl = timeline(clip('long', 0, 10), clip('short', 3, 6));
    expect(activeClipAt(tl, 4)?.clip.id).toBe('short');
    expect(activeClipAt(tl, 7)?.clip.id).toBe('long');
    expect(activeClipAt(timeline(clip('x', 2, 4), clip('y', 2, 3)), 2.5)?.clip.id).toBe('y');
    expect(ACTIVE_CLIP_EPSILON).toBe(0.000001);
  });

  it('shows nothing without an enabled timeline or with empty clips', () => {
    expect(activeClipAt(undefined, 1)).toBeNull();
    expect(activeClipAt({ enabled: false, clips: [a] }, 1)).toBeNull();
    expect(activeClipAt(timeline(), 1)).toBeNull();
    expect(activeClipAt(timeline(clip('empty', 3, 3)), 3)).toBeNull();
    expect(activeClipAt(timeline(clip('backwards', 4, 2)), 3)).toBeNull();
  });

  it('evaluates the enabled channels that have keys', () => {
    const c = clip('c', 2, 8, {
      opacity: { kind: 'scalar', enabled: true, keys: [key(0, 0), key(2, 1)] },
      tint: { kind: 'color', enabled: true, keys: [colorKey(0, '#000000'), colorKey(2, '#ffffff')] },
      scale: { kind: 'scalar', enabled: false, keys: [key(0, 2)] },
      blur: { kind: 'scalar', enabled: true, keys: [] },
    });
    expect(clipValuesAt(c, 1)).toEqual({ scalars: { opacity: 0.5 }, colors: { tint: 'rgb(128, 128, 128)' } });
  });
});
