import { describe, expect, it } from 'vitest';
import type { Gauge } from '../../app/store';
import type { RenderEnv } from '../../gauges/render';
import type { Box } from './geometry/box';
import type { InkCache } from './inkBounds';
import { SelectionBoxes, onlyPositionChanged } from './selectionBoxes';
import { backingSize } from './useRenderLoop';

const gauge = (id: string, x = 0.1): Gauge => ({
  id, kind: 'speedometer', title: id, showTitle: true, visible: true, variant: 'mini',
  layout: { x, y: 0.1, w: 0.1, h: 0.1, z: 0, locked: false }, style: {} as Gauge['style'], value: {} as Gauge['value'],
});

// Records which gauges were measured; boxes are their layouts.
function fakeCache() {
  const entries = new Map<Gauge, { W: number; H: number; t: number; gen: number; frame: number; box: Box }>();
  const measured: string[] = [];
  const cache = {
    get: (g: Gauge) => entries.get(g),
    measure: (g: Gauge, env: RenderEnv, frame = 0) => {
      measured.push(g.id);
      const box = { x: g.layout.x, y: g.layout.y, w: g.layout.w, h: g.layout.h };
      entries.set(g, { W: env.W, H: env.H, t: env.t, gen: 0, frame, box });
      return box;
    },
  };
  return { cache: cache as unknown as InkCache, measured };
}

const env = (t: number) => ({ W: 1920, H: 1080, t }) as RenderEnv;

describe('selection boxes', () => {
  it('refreshes every 4th frame, 4 gauges round robin plus the primary, during playback', () => {
    const { cache, measured } = fakeCache();
    const boxes = new SelectionBoxes(cache);
    const gauges = Array.from({ length: 12 }, (_, i) => gauge(`g${i}`, i / 20));
    const ids = gauges.map((g) => g.id);
    const input = { gauges, selectedIds: ids, selectedId: 'g11', playing: true, dragging: false, changed: false, move: null };
    // The first refresh has nothing cached: all twelve are measured.
    expect(boxes.refresh({ ...input, changed: true }, env(0))?.size).toBe(12);
    measured.length = 0;
    for (let frame = 1; frame < 4; frame++) expect(boxes.refresh(input, env(frame))).toBeNull();
    boxes.refresh(input, env(4));
    expect(measured).toEqual(['g4', 'g5', 'g6', 'g7', 'g11']);
    measured.length = 0;
    for (let frame = 5; frame < 8; frame++) boxes.refresh(input, env(frame));
    boxes.refresh(input, env(8));
    expect(measured).toEqual(['g8', 'g9', 'g10', 'g11']);
  });

  it('shifts a moved gauge\'s pre-drag box instead of measuring it', () => {
    const { cache, measured } = fakeCache();
    const boxes = new SelectionBoxes(cache);
    const before = gauge('a');
    const moved = { ...before, layout: { ...before.layout, x: 0.3 } };
    const ink = { x: 0.12, y: 0.11, w: 0.05, h: 0.05 };
    const input = {
      gauges: [moved], selectedIds: ['a'], selectedId: 'a', playing: false, dragging: true, changed: true,
      move: { before: new Map([['a', before]]), ink: new Map([['a', ink]]) },
    };
    expect(boxes.refresh(input, env(0))?.get('a')).toEqual({ ...ink, x: expect.closeTo(0.32), y: expect.closeTo(0.11) });
    expect(measured).toEqual([]);
    const resized = { ...moved, layout: { ...moved.layout, w: 0.2 } };
    boxes.refresh({ ...input, gauges: [resized] }, env(0));
    expect(measured).toEqual(['a']);
  });

  it('clears with an empty selection and reports no change when nothing moved', () => {
    const { cache } = fakeCache();
    const boxes = new SelectionBoxes(cache);
    const input = { gauges: [gauge('a')], selectedIds: ['a'], selectedId: 'a', playing: false, dragging: false, changed: true, move: null };
    expect(boxes.refresh(input, env(0))).not.toBeNull();
    expect(boxes.refresh(input, env(0))).toBeNull();
    expect(boxes.refresh({ ...input, selectedIds: [] }, env(0))?.size).toBe(0);
  });

  it.each([
    [{ layout: { x: 0.5, y: 0.1, w: 0.1, h: 0.1, z: 0, locked: false } }, true],
    [{ layout: { x: 0.1, y: 0.1, w: 0.2, h: 0.1, z: 0, locked: false } }, false],
    [{ title: 'other' }, false],
  ])('onlyPositionChanged %j → %s', (patch, want) => {
    const a = gauge('a');
    expect(onlyPositionChanged(a, { ...a, ...patch } as Gauge)).toBe(want);
  });

  it.each([[800, 1, 800], [800, 3, 1600], [333.3, 1.5, 500], [400, 0, 400]])('css %f at dpr %f backs at %i', (css, dpr, want) => {
    expect(backingSize(css, dpr)).toBe(want);
  });
});
