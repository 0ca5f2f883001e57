import { describe, expect, it } from 'vitest';
import type { Gauge } from '../../../app/store';
import { inkInsets, rotatedBounds, rotatePoint } from './box';
import { dropGuide, snapGuide } from './guides';
import { anchorShift, inkToLayout, resizeCursor, resizeInk, rotatedAnchorShift } from './resize';
import { rulerStep, rulerTicks } from './rulers';
import { hitOrder, hitTest, marqueeSelection } from './selection';
import { clampMoveDelta, equalSpacingCandidates, moveCandidates, pickSpacing, snapToCandidates } from './snapping';

const g = (id: string, x: number, y: number, w: number, h: number, extra: Partial<Gauge> = {}): Gauge => ({
  id, kind: 'speedometer', title: id, showTitle: true, visible: true, variant: 'mini',
  layout: { x, y, w, h, z: 0, locked: false }, style: { rotationDeg: 0 } as Gauge['style'], value: {} as Gauge['value'], ...extra,
});
const rot = (gauge: Gauge, deg: number): Gauge => ({ ...gauge, style: { ...gauge.style, rotationDeg: deg } });
const none = { l: 0, t: 0, r: 0, b: 0 };
const ctx = { others: [], grid: false, safeLines: null, guides: null };

describe('rotation', () => {
  it('rotates in pixel space so the frame aspect does not skew', () => {
    const a = rot(g('a', 0.4, 0.4, 0.2, 0.2), 90);
    const p = rotatePoint(a, 0.6, 0.5, 90, 1920, 1080);
    // 0.1 of the width to the right is 192 px, which becomes 192 px down.
    expect(p.x).toBeCloseTo(0.5);
    expect(p.y).toBeCloseTo(0.5 + 192 / 1080);
    const b = rotatedBounds(a, { x: 0.4, y: 0.4, w: 0.2, h: 0.2 }, 1920, 1080);
    expect(b.w).toBeCloseTo((0.2 * 1080) / 1920);
    expect(b.h).toBeCloseTo((0.2 * 1920) / 1080);
    const plain = g('p', 0, 0, 1, 1);
    const box = { x: 0.1, y: 0.1, w: 0.2, h: 0.2 };
    expect(rotatedBounds(plain, box, 100, 100)).toBe(box);
  });
});

describe('move snapping', () => {
  it.each([
    // [proposed x, others, expect x, line]
    [0.004, [], 0, 0],
    [0.405, [], 0.4, 0.5],
    [0.795, [], 0.8, 1],
    [0.305, [{ x: 0.3, y: 0, w: 0.1, h: 0.1 }], 0.3, 0.3],
    [0.205, [{ x: 0.3, y: 0, w: 0.1, h: 0.1 }], 0.2, 0.4],
    [0.395, [{ x: 0.3, y: 0, w: 0.1, h: 0.1 }], 0.4, 0.5],
  ])('x %f snaps with others %j', (x, others, want, line) => {
    const c = snapToCandidates(x, moveCandidates('x', none, 0.2, { ...ctx, others }));
    expect(c?.pos).toBeCloseTo(want);
    expect(c?.line).toBeCloseTo(line);
  });

  it('tries the frame before other gauges, then grid, safe lines and guides in order', () => {
    const list = moveCandidates('y', { l: 0, t: 0.1, r: 0, b: 0.1 }, 0.2, {
      others: [{ x: 0, y: 0.3, w: 0.1, h: 0.1 }], grid: true, safeLines: { x: [0.88], y: [0.14, 0.8] }, guides: { x: [], y: [0.25] },
    });
    expect(list.slice(0, 3).map((c) => c.line)).toEqual([0, 0.5, 1]);
    expect(list[0].pos).toBeCloseTo(-0.02);
    expect(list.slice(3, 8).map((c) => c.line)).toEqual([0.3, 0.4, 0.4, 0.3, 0.35]);
    expect(list.length).toBe(3 + 5 + 50 + 4 + 3);
    expect(list.slice(-3).map((c) => c.line)).toEqual([0.25, 0.25, 0.25]);
    expect(snapToCandidates(0.7, moveCandidates('y', none, 0.2, ctx))).toBeNull();
  });

  it('offers equal spacing centred, after and before a pair', () => {
    const a = { x: 0.1, y: 0.1, w: 0.1, h: 0.1 };
    const b = { x: 0.4, y: 0.1, w: 0.1, h: 0.1 };
    const far = { x: 0.1, y: 0.6, w: 0.1, h: 0.1 };
    const moving = { x: 0.7, y: 0.12, w: 0.1, h: 0.1 };
    const list = equalSpacingCandidates('x', moving, [b, far, a]);
    expect(list.map((c) => c.start)).toEqual([0.25, expect.closeTo(0.7), expect.closeTo(-0.2)]);
    expect(pickSpacing(0.705, list)?.gaps).toEqual([{ from: 0.2, to: 0.4 }, { from: 0.5, to: expect.closeTo(0.7) }]);
    expect(equalSpacingCandidates('x', { ...moving, w: 0.25 }, [a, b]).length).toBe(2);
  });

  it.each([
    // [dx, origin x, expect]
    [0.5, 0.7, 0.2],
    [-0.5, 0.7, -0.5],
    [0.1, 0.95, 0],
    [-0.1, 0.95, -0.1],
  ])('clamps dx %f of a gauge at %f to %f', (dx, x, want) => {
    expect(clampMoveDelta(dx, 0, [{ x, y: 0.4, w: 0.2, h: 0.2 }]).dx).toBeCloseTo(want);
  });
});

describe('resize', () => {
  it.each([
    ['nw', 0, 'nwse-resize'], ['ne', 0, 'nesw-resize'], ['se', 0, 'nwse-resize'], ['nw', 45, 'ns-resize'],
    ['ne', 45, 'ew-resize'], ['nw', -45, 'ew-resize'], ['se', 90, 'nesw-resize'], ['sw', 720, 'nesw-resize'],
  ] as const)('%s at %i° shows %s', (h, deg, want) => expect(resizeCursor(h, deg)).toBe(want));

  const start = { x: 0.2, y: 0.2, w: 0.2, h: 0.1 };
  it('anchors the opposite corner and keeps the 2 % minimum', () => {
    const r = resizeInk({ handle: 'se', start, dx: -0.5, dy: 0.05, shift: false, snap: null });
    expect(r.box).toEqual({ x: 0.2, y: 0.2, w: 0.02, h: expect.closeTo(0.15) });
    const nw = resizeInk({ handle: 'nw', start, dx: 0.05, dy: 0.02, shift: false, snap: null }).box;
    expect(nw.x + nw.w).toBeCloseTo(0.4);
    expect(nw.y + nw.h).toBeCloseTo(0.3);
  });

  it('keeps proportions with Shift and snaps the moving edge', () => {
    const r = resizeInk({ handle: 'se', start, dx: 0.1, dy: 0, shift: true, snap: null }).box;
    expect(r.w / r.h).toBeCloseTo(2);
    const s = resizeInk({ handle: 'se', start, dx: 0.096, dy: 0.1, shift: false, snap: { x: [0, 0.5, 1], y: [0.5] } });
    expect(s.box.w).toBeCloseTo(0.3);
    expect(s.lines).toEqual({ x: 0.5, y: null });
    // A snap that would leave less than 2 % is not taken.
    const tiny = resizeInk({ handle: 'se', start: { x: 0.49, y: 0.2, w: 0.02, h: 0.1 }, dx: -0.01, dy: 0, shift: false, snap: { x: [0.5], y: [] } });
    expect(tiny.lines.x).toBeNull();
  });

  it('turns ink back into layout and re-anchors', () => {
    const ins = inkInsets({ x: 0, y: 0, w: 1, h: 1 }, { x: 0.1, y: 0.2, w: 0.8, h: 0.6 });
    expect(inkToLayout({ x: 0.1, y: 0.2, w: 0.4, h: 0.3 }, ins)).toEqual({ x: expect.closeTo(0.05), y: expect.closeTo(0.1), w: expect.closeTo(0.5), h: expect.closeTo(0.5) });
    expect(anchorShift('se', start, { x: 0.21, y: 0.19, w: 0.3, h: 0.2 })).toEqual({ dx: expect.closeTo(-0.01), dy: expect.closeTo(0.01) });
    expect(anchorShift('nw', start, { x: 0.1, y: 0.1, w: 0.29, h: 0.2 })).toEqual({ dx: expect.closeTo(0.01), dy: expect.closeTo(0) });
  });

  it('keeps the anchor of a rotated gauge in place on screen', () => {
    const W = 1920;
    const H = 1080;
    const before = rot(g('r', 0.4, 0.4, 0.2, 0.2), 30);
    const anchor = rotatePoint(before, 0.4, 0.4, 30, W, H);
    const grown = { x: 0.4, y: 0.4, w: 0.3, h: 0.25 };
    const s = rotatedAnchorShift(before.layout, grown, 30, W, H);
    const after = rot(g('r', grown.x + s.dx, grown.y + s.dy, grown.w, grown.h), 30);
    const moved = rotatePoint(after, after.layout.x, after.layout.y, 30, W, H);
    expect(moved.x).toBeCloseTo(anchor.x, 6);
    expect(moved.y).toBeCloseTo(anchor.y, 6);
  });
});

describe('rulers', () => {
  it.each([[1, 100], [0.5, 200], [0.3, 200], [0.2, 500], [0.01, 5000], [6, 10], [2.5, 25]])('scale %f gives step %i', (scale, step) => {
    expect(rulerStep(scale)).toBe(step);
  });
  it('labels majors, halves minors and stays bounded', () => {
    const ticks = rulerTicks(600, 50, 0.5);
    expect(ticks[0]).toEqual({ at: 0, major: false });
    expect(ticks.filter((t) => t.major).map((t) => t.label)).toEqual(['0', '200', '400', '600', '800', '1000']);
    expect(ticks.every((t) => t.at >= -1 && t.at <= 601)).toBe(true);
    expect(rulerTicks(1e9, 0, 1e-6).length).toBeLessThanOrEqual(8000);
  });
});

describe('picking', () => {
  const a = { ...g('a', 0.1, 0.1, 0.2, 0.2), layout: { x: 0.1, y: 0.1, w: 0.2, h: 0.2, z: 1, locked: false } };
  const b = { ...g('b', 0.2, 0.2, 0.2, 0.2), layout: { x: 0.2, y: 0.2, w: 0.2, h: 0.2, z: 2, locked: false } };
  const hiddenTop = { ...g('h', 0.2, 0.2, 0.2, 0.2, { visible: false }), layout: { x: 0.2, y: 0.2, w: 0.2, h: 0.2, z: 9, locked: false } };
  it('hits visible gauges first, front to back, with a margin', () => {
    const order = hitOrder([a, hiddenTop, b], () => false);
    expect(order.map((x) => x.id)).toEqual(['b', 'a', 'h']);
    const ink = (x: Gauge) => ({ x: x.layout.x, y: x.layout.y, w: x.layout.w, h: x.layout.h });
    expect(hitTest(order, 0.25, 0.25, ink, 1000, 1000, 4)?.id).toBe('b');
    expect(hitTest(order, 0.098, 0.15, ink, 1000, 1000, 4)?.id).toBe('a');
    expect(hitTest(order, 0.09, 0.15, ink, 1000, 1000, 4)).toBeNull();
    expect(hitOrder([a, b], (x) => x.id === 'b').map((x) => x.id)).toEqual(['a']);
  });

  it('tests a rotated gauge in its own axes', () => {
    const thin = rot(g('t', 0.45, 0.3, 0.1, 0.4), 90);
    const ink = () => ({ x: 0.45, y: 0.3, w: 0.1, h: 0.4 });
    expect(hitTest([thin], 0.3, 0.5, ink, 1000, 1000, 0)?.id).toBe('t');
    expect(hitTest([thin], 0.5, 0.32, ink, 1000, 1000, 0)).toBeNull();
  });

  const cands = [{ id: 'a', bounds: { x: 0.1, y: 0.1, w: 0.1, h: 0.1 } }, { id: 'b', bounds: { x: 0.5, y: 0.5, w: 0.1, h: 0.1 } }];
  it.each([
    [{ x: 0.3, y: 0.3, w: 0.002, h: 0.002 }, [], null],
    [{ x: 0, y: 0, w: 0.7, h: 0.7 }, [], { ids: ['a', 'b'], primary: 'b' }],
    [{ x: 0.7, y: 0.7, w: -0.15, h: -0.15 }, ['c', 'b'], { ids: ['c', 'b'], primary: 'b' }],
    [{ x: 0.2, y: 0, w: 0.2, h: 0.2 }, [], { ids: [], primary: null }],
    [{ x: 0, y: 0, w: 0.15, h: 0.15 }, ['z'], { ids: ['z', 'a'], primary: 'a' }],
  ])('marquee %j with base %j', (box, base, want) => {
    expect(marqueeSelection(box, 1000, 1000, base, cands)).toEqual(want);
  });
});

describe('guides', () => {
  it.each([[0.505, [], false, 0.5], [0.3, [0.305], false, 0.305], [0.252, [], true, 0.25], [1.4, [], false, 1], [0.7, [], false, 0.7]])(
    'guide at %f snaps to %f', (pos, others, grid, want) => expect(snapGuide(pos, others, grid)).toBeCloseTo(want));
  it('adds inside, moves, removes outside and ignores a new guide dropped outside', () => {
    const start = { x: [0.2], y: [] };
    expect(dropGuide(start, 'y', -1, 0.4, true).guides).toEqual({ x: [0.2], y: [0.4] });
    expect(dropGuide(start, 'y', -1, 0.4, false).changed).toBe(false);
    expect(dropGuide(start, 'x', 0, 0.3, true).guides.x).toEqual([0.3]);
    expect(dropGuide(start, 'x', 0, 0.3, false).guides.x).toEqual([]);
    expect(dropGuide(start, 'x', 0, 0.2, true).changed).toBe(false);
  });
});
