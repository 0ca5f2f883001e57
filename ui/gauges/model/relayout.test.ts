import { describe, expect, it } from 'vitest';
import type { Gauge, GaugeLayout } from '../../app/store/projectModel';
import { GAUGE_KINDS } from '../catalogue/gaugeKinds';
import { createGauge } from './gaugeFactory';
import { relayoutGauges } from './relayout';

const HD = { width: 1920, height: 1080 };
const UHD = { width: 3840, height: 2160 };
const TALL = { width: 1080, height: 1920 };

const at = (layout: Partial<GaugeLayout>): Gauge => {
  const g = createGauge('speedometer', 'metric');
  return { ...g, layout: { ...g.layout, ...layout } };
};

describe('relayoutGauges', () => {
  it('keeps a gauge the same size against the shorter side, centred, inside the frame', () => {
    const [g] = relayoutGauges([at({ x: 0.4, y: 0.4, w: 0.1, h: 0.2 })], HD, TALL);
    // 192 x 216 px stays 192 x 216 px on the portrait frame.
    expect(g.layout.w).toBeCloseTo(192 / 1080, 12);
    expect(g.layout.h).toBeCloseTo(216 / 1920, 12);
    expect(g.layout.x + g.layout.w / 2).toBeCloseTo(0.45, 12);
    expect(g.layout.y + g.layout.h / 2).toBeCloseTo(0.5, 12);
    const [edge] = relayoutGauges([at({ x: 0.9, y: 0, w: 0.1, h: 0.2 })], HD, TALL);
    expect(edge.layout.x + edge.layout.w).toBeCloseTo(1, 12);
    const [wide] = relayoutGauges([at({ x: 0, y: 0, w: 0.9, h: 0.1 })], HD, TALL);
    // 1728 px does not fit 1080 px: shrinks uniformly to the frame's width.
    expect(wide.layout.w).toBeCloseTo(1, 12);
    expect(wide.layout.h).toBeCloseTo((108 * (1080 / 1728)) / 1920, 12);
  });

  it('returns the very same layout objects after portrait and back, and keeps them between like shapes', () => {
    const gauges = GAUGE_KINDS.map((k, i) => createGauge(k.kind, 'metric', { x: (i % 6) / 6, y: Math.floor(i / 6) / 6 }));
    const tall = relayoutGauges(gauges, HD, TALL);
    expect(tall.filter((g, i) => g.layout !== gauges[i].layout).length).toBeGreaterThan(0);
    for (const g of tall) {
      expect(g.layout.x >= 0 && g.layout.y >= 0 && g.layout.x + g.layout.w <= 1 + 1e-12 && g.layout.y + g.layout.h <= 1 + 1e-12).toBe(true);
    }
    const back = relayoutGauges(tall, TALL, HD);
    back.forEach((g, i) => expect(g.layout).toBe(gauges[i].layout));
    expect(relayoutGauges(gauges, HD, UHD)).toBe(gauges);
    expect(relayoutGauges(gauges, HD, { width: 1920, height: 1085 })).toBe(gauges);
  });

  it('separates neighbours that fitting would push together', () => {
    // Side by side, touching, at the left and right edges of a landscape frame.
    const a = at({ x: 0.3, y: 0.4, w: 0.2, h: 0.1 });
    const b = at({ x: 0.5, y: 0.4, w: 0.2, h: 0.1 });
    const [fa, fb] = relayoutGauges([a, b], HD, TALL);
    expect(fa.layout.x + fa.layout.w).toBeCloseTo(fb.layout.x, 12);
    expect(fa.layout.w).toBeCloseTo(fb.layout.w, 12);
    expect(fa.layout.w / fa.layout.h).toBeCloseTo((0.2 * 1920) / 1080 / ((0.1 * 1080) / 1920), 9);
    const c = at({ x: 0.3, y: 0.4, w: 0.15, h: 0.1 });
    const d = at({ x: 0.55, y: 0.4, w: 0.15, h: 0.1 });
    const [fc, fd] = relayoutGauges([c, d], HD, TALL);
    const gap = fd.layout.x - (fc.layout.x + fc.layout.w);
    expect(gap / fc.layout.w).toBeCloseTo(0.1 / 0.15, 9);
    const [back] = relayoutGauges([fc, fd], TALL, HD);
    expect(back.layout).toBe(c.layout);
  });

  it('forgets the origin of a layout the user changed', () => {
    const g = at({ x: 0.4, y: 0.4, w: 0.1, h: 0.2 });
    const [tall] = relayoutGauges([g], HD, TALL);
    const moved = { ...tall, layout: { ...tall.layout, x: 0 } };
    const [back] = relayoutGauges([moved], TALL, HD);
    expect(back.layout).not.toBe(g.layout);
    expect(back.layout.x + back.layout.w / 2).toBeCloseTo(moved.layout.w / 2, 12);
    expect(JSON.parse(JSON.stringify(tall.layout))).toEqual(tall.layout);
  });

  it.each([
    [null, TALL],
    [HD, { width: 0, height: 1920 }],
    [{ width: NaN, height: 1 }, HD],
    [HD, undefined],
  ])('leaves gauges alone for frames %o -> %o', (from, to) => {
    const gauges = [at({})];
    expect(relayoutGauges(gauges, from as never, to as never)).toBe(gauges);
  });

  it('passes over gauges without a layout', () => {
    const broken = { ...at({}), layout: undefined } as unknown as Gauge;
    const [a, b] = relayoutGauges([broken, at({ x: 0.4, y: 0.4, w: 0.1, h: 0.2 })], HD, TALL);
    expect(a).toBe(broken);
    expect(b.layout.w).toBeCloseTo(192 / 1080, 12);
  });
});
