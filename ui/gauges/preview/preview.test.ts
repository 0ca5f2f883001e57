import { createCanvas } from '@napi-rs/canvas';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { placeLabelAt } from '../../telemetry/places';
import { createGauge } from '../model/gaugeFactory';
import { useNodeCanvas } from '../render/testing';
import { flowLayout } from './flowLayout';
import { previewBox, previewVariants, variantAt } from './previewGauge';
import { type KindPreviewEntry, type LoopHost, createPreviewLoop, previewOpacity, previewTime } from './previewLoop';
import { PREVIEW_PLACE_LABEL, previewSource, previewTrack } from './previewTrack';

beforeAll(useNodeCanvas);

describe('preview track', () => {
  const m = (i: number) => (2 * Math.PI * i) / 150;
  it.each([
    // index, speed, lap index, lap time, delta to best (undefined on the first lap)
    [0, 9, 0, 0, undefined],
    [12, 9 + 5 * Math.sin(2 * m(12)) + 2 * Math.sin(9 * m(12)), 1, 0, 0],
    [60, 9 + 5 * Math.sin(2 * m(60)) + 2 * Math.sin(9 * m(60)), 2, 6, 0.9 * Math.sin((6 / 41) * 2 * Math.PI * 1.3)],
    [149, 9 + 5 * Math.sin(2 * m(149)) + 2 * Math.sin(9 * m(149)), 4, 12, 0.9 * Math.sin((12 / 41) * 2 * Math.PI * 1.3)],
  ])('sample %i', (i, speed, lapIndex, lapTime, delta) => {
    const s = previewTrack().samples[i];
    expect(s.t).toBe(i);
    expect(s.speed).toBeCloseTo(speed, 9);
    expect(s.lapIndex).toBe(lapIndex);
    expect(s.lapTime).toBeCloseTo(lapTime, 9);
    if (delta === undefined) expect(s.deltaToBest).toBeUndefined();
    else expect(s.deltaToBest).toBeCloseTo(delta, 9);
  });

  it('accumulates distance from the first sample, holds five laps and one place label', () => {
    const track = previewTrack();
    expect(track).toBe(previewTrack());
    expect(track.samples).toHaveLength(150);
    expect(track.samples[0].distance).toBeCloseTo(9, 9);
    expect(track.samples[1].distance).toBeCloseTo(9 + track.samples[1].speed!, 9);
    expect(track.laps?.map((l) => [l.startT, l.endT, l.isComplete])).toEqual([
      [0, 12, false], [12, 54, true], [54, 95, true], [95, 137, true], [137, 149, false],
    ]);
    expect(track.bestLap).toBe(2);
    expect(placeLabelAt(track, 80)).toBe(PREVIEW_PLACE_LABEL);
    expect(previewSource()).toMatchObject({ id: '__preview__', filePath: '', offsetSec: 0, stretch: 1, track });
  });
});

describe('variants and fading', () => {
  it.each([
    [0, 1, 99, 0],
    [2, 4, 0, 2],
    [2, 4, 1.39, 2],
    [2, 4, 1.4, 3],
    [2, 4, 2.8, 0],
    [1, 3, -5, 1],
  ])('variantAt(home %i, count %i, %f s) = %i', (home, count, elapsed, expected) => {
    expect(variantAt(home, count, elapsed)).toBe(expected);
  });

  it.each([
    [0.5, false, 1],
    [1.4, false, 0],
    [1.54, false, 0.5],
    [1.68, false, 1],
    [2.9, false, 0.1 / 0.28],
    [1.54, true, 1],
  ])('opacity %f s after the cycle start (reduced %s) = %f', (since, reduced, expected) => {
    expect(previewOpacity(since, reduced)).toBeCloseTo(expected, 6);
  });

  it('rests at 89.4 s under reduced motion and wraps at the track end otherwise', () => {
    expect(previewTime(30, true)).toBeCloseTo(89.4, 9);
    expect(previewTime(0, false)).toBeCloseTo(89.4, 9);
    expect(previewTime(70, false)).toBeCloseTo(10.4, 9);
  });

  it('leaves scope and G-plot out of the cycle unless they are the default', () => {
    expect(previewVariants('speedometer').variants).not.toContain('scope');
    expect(previewVariants('frictionCircle')).toEqual({ variants: ['frictionCircle'], home: 0 });
    expect(previewVariants('bearing', 'tape')).toEqual({ variants: ['tape'], home: 0 });
    const slope = previewVariants('slope');
    expect(slope.variants[slope.home]).toBe('incline');
  });

  it('fits a wide gauge to the width and a tall one to the height', () => {
    const wide = previewBox('heartRateZones', 'zonePills', 1.6);
    expect(wide.w).toBeCloseTo(0.88, 9);
    expect(wide.x).toBeCloseTo(0.06, 9);
    const tall = previewBox('lapList', 'lapList', 1.6);
    expect(tall.h).toBeCloseTo(0.76, 9);
    expect(tall.w).toBeCloseTo((0.76 * (0.14 * 16)) / (0.3 * 9) / 1.6, 9);
  });
});

const box = (kind: string, x: number, y: number, w: number, h: number, extra: Partial<Gauge> = {}): Gauge => {
  const g = createGauge(kind, 'metric', { x, y, w, h });
  return { ...g, ...extra };
};

describe('flowLayout', () => {
  it('keeps a title with the two gauges on it and puts the third beside them, scaled to fit', () => {
    const title = box('staticTitle', 0.05, 0.7, 0.3, 0.25, { text: '' });
    const a = box('speedometer', 0.06, 0.75, 0.1, 0.15);
    const b = box('heartRate', 0.2, 0.75, 0.1, 0.15);
    const apart = box('gpsPath', 0.8, 0.05, 0.15, 0.25);
    const lonely = box('staticTitle', 0.6, 0.5, 0.05, 0.05, { text: '' });
    const { gauges, px } = flowLayout([title, a, b, apart, lonely], 320, 200);
    expect(gauges.map((g) => g.id)).toEqual([title.id, a.id, b.id, apart.id]);
    const [t, ga, gb, gc] = gauges;
    // The group keeps its inner arrangement: same gap and size ratio.
    // The group keeps its inner arrangement; the lone gauge sits in the same row.
    expect((gb.layout.x - ga.layout.x) / ga.layout.w).toBeCloseTo(1.4, 6);
    expect(ga.layout.y).toBeCloseTo(gb.layout.y, 9);
    expect(gc.layout.x).toBeGreaterThan(gb.layout.x + gb.layout.w);
    expect(gc.layout.y).toBeLessThan(ga.layout.y + ga.layout.h);
    expect(gc.layout.x + gc.layout.w).toBeLessThanOrEqual(1 + 1e-9);
    expect(t.layout.x).toBeLessThan(ga.layout.x);
    for (const g of gauges.slice(1)) {
      expect(g.layout.x).toBeGreaterThanOrEqual(0);
      expect(g.layout.y).toBeGreaterThanOrEqual(0);
      expect(g.layout.y + g.layout.h).toBeLessThanOrEqual(1 + 1e-9);
    }
    expect(gc.value.mapStyle).toBe('none');
    expect(px).toBeGreaterThan(0);
    expect(px).toBeLessThanOrEqual(200 / 0.29 / 1080);
  });
});

function fakeHost(reduced = false) {
  const frames: Array<(now: number) => void> = [];
  const watchers = new Map<unknown, (visible: boolean) => void>();
  const host: LoopHost = {
    requestFrame: (run) => void frames.push(run),
    reducedMotion: () => reduced,
    observe: (canvas, onVisible) => {
      watchers.set(canvas, onVisible);
      return () => watchers.delete(canvas);
    },
  };
  let now = 0;
  const step = (ms: number) => {
    now += ms;
    const run = frames.shift();
    run?.(now);
    return run !== undefined;
  };
  return { host, frames, watchers, step };
}

function kindEntry(kind: string, extra: Partial<KindPreviewEntry> = {}): KindPreviewEntry {
  const { variants, home } = previewVariants(kind);
  return {
    canvas: createCanvas(160, 100), kind, unitSystem: 'metric', variants, home, cycleStart: null, index: -1, gauge: null,
    referenceHeight: 1, visible: true, cycling: () => false, ...extra,
  };
}

describe('preview loop', () => {
  it('draws at most 30 frames a second, only visible previews, and cycles a hovered card', () => {
    const { host, step, watchers } = fakeHost();
    const loop = createPreviewLoop(host);
    const seen: string[] = [];
    let hovered = false;
    const card = kindEntry('speedometer', { cycling: () => hovered, onVariant: (v) => seen.push(v) });
    const hidden = kindEntry('heartRate');
    loop.registerKindPreview(card);
    loop.registerKindPreview(hidden);
    watchers.get(hidden.canvas)!(false);
    step(16);
    expect(seen).toEqual(['mini']);
    expect(hidden.gauge).toBeNull();
    hovered = true;
    for (let i = 0; i < 100; i++) step(16);
    // 1.6 s of hover at 16 ms per animation frame, drawn every other one.
    expect(seen).toEqual(['mini', card.variants[(card.home + 1) % card.variants.length]]);
    expect(card.gauge!.style.opacity).toBeLessThan(1);
    expect(hidden.gauge).toBeNull();
  });

  it('goes on past a gauge that fails to draw', () => {
    const { host, step } = fakeHost();
    const loop = createPreviewLoop(host);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const broken = kindEntry('speedometer', { canvas: { width: 10, height: 10, getContext: () => { throw new Error('lost'); } } });
    const fine = kindEntry('heartRate');
    loop.registerKindPreview(broken);
    loop.registerKindPreview(fine);
    step(16);
    expect(fine.gauge).not.toBeNull();
    expect(loop.running()).toBe(true);
    error.mockRestore();
  });

  it.each([
    ['reduced motion stops after 1.5 s', true, true, 1500],
    ['nothing registered stops after 1.5 s', false, false, 1500],
  ])('%s', (_, reduced, register, limit) => {
    const { host, step } = fakeHost(reduced);
    const loop = createPreviewLoop(host);
    const entry = kindEntry('speedometer');
    const remove = register ? loop.registerKindPreview(entry) : (loop.wake(), () => undefined);
    let elapsed = 0;
    while (step(34)) elapsed += 34;
    expect(loop.running()).toBe(false);
    expect(elapsed).toBeGreaterThanOrEqual(limit - 34);
    expect(elapsed).toBeLessThan(limit + 100);
    remove();
  });

  it('keeps running while motion is allowed and restarts its clock when woken', () => {
    const { host, step } = fakeHost();
    const loop = createPreviewLoop(host);
    const remove = loop.registerKindPreview(kindEntry('speedometer'));
    for (let i = 0; i < 200; i++) step(34);
    expect(loop.running()).toBe(true);
    remove();
    step(34);
    expect(loop.running()).toBe(false);
    loop.wake();
    expect(loop.running()).toBe(true);
  });
});
