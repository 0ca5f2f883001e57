import { describe, expect, it } from 'vitest';
import type { Timeline } from '../../app/store/projectModel';
import { animatedKeyRange, layerBounds, maxTransformExtent } from './crop';

const key = (t: number, v: number, bezier?: [number, number, number, number]) =>
  ({ t, v, ease: bezier ? 'bezier' : 'linear', ...(bezier ? { bezier } : {}) });

describe('animatedKeyRange', () => {
  it.each([
    ['one key', [key(0, 0.2)], [0.2, 0.2]],
    ['keys out of order', [key(2, 0.5), key(0, -0.25)], [-0.25, 0.5]],
    ['an overshooting curve widens the range', [key(0, 0, [0.3, 1.5, 0.7, -0.2]), key(1, 1)], [-0.2, 1.5]],
    ['a curve on the last key has nothing to ease towards', [key(0, 0), key(1, 1, [0.3, 3, 0.7, -2])], [0, 1]],
    ['a curve inside 0…1 changes nothing', [key(0, 2, [0.4, 0.2, 0.6, 0.8]), key(1, 4)], [2, 4]],
  ])('%s', (_, keys, range) => {
    expect(animatedKeyRange(keys)).toEqual(range);
  });

  it('passes on a key without a number', () => {
    expect(animatedKeyRange([{ t: 0, ease: 'linear' }, key(1, 1)]).some(Number.isNaN)).toBe(true);
  });
});

const timeline = (channels: Timeline['clips'][number]['channels'], enabled = true): Timeline =>
  ({ enabled, clips: [{ id: 'c', start: 0, end: 1, channels }] });
const scalar = (...values: number[]) => ({ kind: 'scalar' as const, enabled: true, keys: values.map((v, i) => ({ id: `${i}`, ...key(i, v) })) });

describe('maxTransformExtent', () => {
  it.each([
    ['no timeline', undefined, { x: 0, y: 0, sx: 1, sy: 1 }],
    ['a switched-off timeline', timeline({ posX: scalar(0, 0.5) }, false), { x: 0, y: 0, sx: 1, sy: 1 }],
    ['moves by the larger end, in pixels', timeline({ posX: scalar(-0.1, 0.05), posY: scalar(0.25) }), { x: 192, y: 270, sx: 1, sy: 1 }],
    ['wiggle scales with the frame', timeline({ wiggleAmp: scalar(0, 30) }), { x: 30, y: 30, sx: 1, sy: 1 }],
    ['scale below 1 never shrinks', timeline({ scaleX: scalar(0.5, 1.5), scaleY: scalar(0.2) }), { x: 0, y: 0, sx: 1.5, sy: 1 }],
    ['switched-off, colour and empty channels count nothing', timeline({
      posX: { ...scalar(0.5), enabled: false }, posY: { ...scalar(0.5), kind: 'color' }, scaleX: { kind: 'scalar', enabled: true, keys: [] },
    }), { x: 0, y: 0, sx: 1, sy: 1 }],
  ])('%s', (_, tl, extent) => {
    expect(maxTransformExtent(tl, 1920, 1080)).toEqual(extent);
  });

  it('gives up on a channel whose keys are not numbers', () => {
    const broken = timeline({ posX: { kind: 'scalar', enabled: true, keys: [{ id: 'k', t: 0, ease: 'linear' }] } });
    expect(maxTransformExtent(broken, 1920, 1080)).toBeNull();
  });
});

const still = { x: 0, y: 0, sx: 1, sy: 1 };

describe('layerBounds', () => {
  it.each([
    ['a still gauge: its pixels plus 8 on each side', [{ x: 0.1, y: 0.2, w: 0.1, h: 0.05 }], false, still, { x: 92, y: 192, w: 116, h: 66 }],
    ['the union of every rectangle', [{ x: 0.1, y: 0.1, w: 0.1, h: 0.1 }, { x: 0.15, y: 0.05, w: 0.1, h: 0.1 }], false, still,
      { x: 92, y: 42, w: 166, h: 166 }],
    ['odd spans are cut to even', [{ x: 0.1005, y: 0.1, w: 0.1005, h: 0.1 }], false, still, { x: 92, y: 92, w: 116, h: 116 }],
    ['a sliver at the right edge grows to 16 inside the frame', [{ x: 0.995, y: 0.5, w: 0.001, h: 0.001 }], false, still,
      { x: 984, y: 492, w: 16, h: 16 }],
    ['a sliver at the left edge', [{ x: 0, y: 0, w: 0.001, h: 0.001 }], false, still, { x: 0, y: 0, w: 16, h: 16 }],
    ['animated: three quarters of the size plus 64', [{ x: 0.4, y: 0.4, w: 0.1, h: 0.1 }], true, still, { x: 261, y: 261, w: 378, h: 378 }],
    ['scaled and moved', [{ x: 0.4, y: 0.4, w: 0.1, h: 0.1 }], true, { x: 50, y: 0, sx: 2, sy: 1 }, { x: 86, y: 186, w: 728, h: 528 }],
    ['never beyond the frame', [{ x: -0.2, y: 0.9, w: 0.5, h: 0.3 }], false, still, { x: 0, y: 892, w: 308, h: 108 }],
  ])('%s', (_, rects, animated, extent, box) => {
    expect(layerBounds(rects, 1000, 1000, animated, extent)).toEqual(box);
  });

  it('a frame narrower than 16 pixels gives its own even width', () => {
    expect(layerBounds([{ x: 0.5, y: 0, w: 0.01, h: 1 }], 11, 400, false, still)).toEqual({ x: 1, y: 0, w: 10, h: 400 });
  });
});
