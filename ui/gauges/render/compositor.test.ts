import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { effectBuffer } from './buffers';
import { drawGauge } from './compositor';
import { drawGaugeSafe, drawOverlay, drawTimingReport } from './overlay';
import { saveDepth } from './saveDepth';
import { envFor, frame, panelGauge, pixel, useNodeCanvas, withClip } from './testing';

beforeAll(useNodeCanvas);
afterEach(() => vi.restoreAllMocks());

// A gauge 0.2..0.7 × 0.2..0.5 of a 400 × 300 frame: x 80..280, y 60..150.
const box = { x: 0.2, y: 0.2, w: 0.5, h: 0.3 };

function opaqueGlyphPixel(g: Gauge): [number, number] {
  const ctx = frame();
  drawGauge(ctx, { ...g, style: { ...g.style, background: null } }, envFor());
  const { data } = ctx.getImageData(0, 0, 400, 300);
  for (let i = 3; i < data.length; i += 4) if (data[i] === 255) return [(i >> 2) % 400, Math.floor((i >> 2) / 400)];
  throw new Error('no opaque glyph pixel');
}

describe('opacity', () => {
  it('draws nothing at opacity 0', () => {
    const ctx = frame();
    const g = panelGauge('#ff0000', box);
    drawGauge(ctx, { ...g, style: { ...g.style, opacity: 0 } }, envFor());
    expect(pixel(ctx, 180, 100)[3]).toBe(0);
  });

  it('composites a translucent gauge once, as one layer', () => {
    const g = panelGauge('rgba(0,0,255,0.55)', box);
    const [x, y] = opaqueGlyphPixel(g);
    const ctx = frame();
    drawGauge(ctx, { ...g, style: { ...g.style, opacity: 0.5 } }, envFor());
    // Text over its panel at half opacity: 0.5, not 0.5 over 0.5 × 0.55.
    expect(Math.abs(pixel(ctx, x, y)[3] - 128)).toBeLessThanOrEqual(2);
    expect(Math.abs(pixel(ctx, 84, 100)[3] - 0.5 * 0.55 * 255)).toBeLessThanOrEqual(2);
  });
});

describe('effects', () => {
  it('tints only what the gauge painted', () => {
    const ctx = frame();
    drawGauge(ctx, withClip(panelGauge('#0000ff', box), { tint: '#00ff00', tintAmount: 1 }), envFor());
    expect(pixel(ctx, 85, 145)).toEqual([0, 255, 0, 255]);
    expect(pixel(ctx, 70, 100)[3]).toBe(0);
  });

  it('hides a gauge between its clips and ignores clips of a disabled timeline', () => {
    const clipped = withClip(panelGauge('#0000ff', box), { opacity: 1 }, 5, 6);
    const hidden = frame();
    drawGauge(hidden, clipped, envFor(400, 300, 2));
    expect(pixel(hidden, 85, 145)[3]).toBe(0);
    const disabled = frame();
    drawGauge(disabled, { ...clipped, timeline: { ...clipped.timeline!, enabled: false } }, envFor(400, 300, 2));
    expect(pixel(disabled, 85, 145)[3]).toBe(255);
  });

  it('moves and scales by the transform channels', () => {
    const ctx = frame();
    drawGauge(ctx, withClip(panelGauge('#0000ff', box), { posX: 0.1, scaleX: 0.5 }), envFor());
    // Half as wide about the centre (180), then 40 px to the right.
    expect(pixel(ctx, 155, 100)[3]).toBe(0);
    expect(pixel(ctx, 175, 100)[3]).toBe(255);
    expect(pixel(ctx, 265, 100)[3]).toBe(255);
    expect(pixel(ctx, 275, 100)[3]).toBe(0);
  });

  it('casts a drop shadow outside the gauge', () => {
    const ctx = frame();
    drawGauge(ctx, withClip(panelGauge('#0000ff', box), { shadowOpacity: 1, shadowY: 20, shadowBlur: 0 }), envFor(400, 300));
    const px = 300 / 1080;
    expect(pixel(ctx, 180, 150 + 10 * px)[3]).toBeGreaterThan(200);
    expect(pixel(ctx, 180, 150 + 30 * px)[3]).toBe(0);
  });
});

describe('drawOverlay', () => {
  const red = panelGauge('#ff0000', { ...box, z: 1 });
  const blue = panelGauge('#0000ff', { x: 0.4, y: 0.3, w: 0.5, h: 0.4, z: 0 });

  it('draws in z order, keeping list order among equal z', () => {
    const list = [red, blue];
    const ctx = frame();
    drawOverlay(ctx, list, envFor());
    expect(pixel(ctx, 270, 95)).toEqual([255, 0, 0, 255]);
    // A changed z is seen even in the same list object.
    list[1] = { ...blue, layout: { ...blue.layout, z: 2 } };
    drawOverlay(ctx, list, envFor());
    expect(pixel(ctx, 270, 95)).toEqual([0, 0, 255, 255]);
    const even = [{ ...red, layout: { ...red.layout, z: 0 } }, blue];
    drawOverlay(ctx, even, envFor());
    expect(pixel(ctx, 270, 95)).toEqual([0, 0, 255, 255]);
  });

  it('reports the slowest variants per frame', () => {
    drawTimingReport();
    expect(drawTimingReport()).toBe('');
    drawOverlay(frame(), [red], envFor());
    expect(drawTimingReport()).toMatch(/^mini \d+\.\d$/);
  });
});

describe('a failing renderer', () => {
  // Its layout saves twice and throws when the compositor first reads it.
  function failing(ctxs: () => Array<{ save(): void }>, opacity = 1): Gauge {
    const g = panelGauge('#00ff00', box);
    return Object.defineProperty({ ...g, id: `bad_${opacity}`, style: { ...g.style, opacity } }, 'layout', {
      get() {
        for (const c of ctxs()) c.save(), c.save();
        throw new Error('broken');
      },
    });
  }

  it('leaves the others drawn and the caller’s transform intact, and logs once', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const ctx = frame();
    const good = panelGauge('#ff0000', { x: 0, y: 0, w: 0.1, h: 0.1 });
    const bad = failing(() => [ctx]);
    for (let f = 0; f < 3; f++) {
      ctx.clearRect(0, 0, 400, 300);
      ctx.save();
      ctx.translate(200, 100);
      drawGaugeSafe(ctx, bad, envFor());
      drawGaugeSafe(ctx, good, envFor());
      ctx.restore();
    }
    expect(pixel(ctx, 210, 110)).toEqual([255, 0, 0, 255]);
    expect(pixel(ctx, 10, 10)[3]).toBe(0);
    expect(errors).toHaveBeenCalledTimes(1);
    expect(String(errors.mock.calls[0][0])).toBe('gauge "Speedometer" (speedometer/mini, bad_1) failed to draw:');
  });

  it('unwinds what it left on the offscreen buffer', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const buffer = effectBuffer(400, 300).ctx;
    const ctx = frame();
    drawGaugeSafe(ctx, failing(() => [buffer], 0.5), envFor());
    expect(saveDepth(buffer).n).toBe(0);
    drawGaugeSafe(ctx, { ...panelGauge('#ff0000', box), style: { ...panelGauge('#ff0000', box).style, opacity: 0.5 } }, envFor());
    expect(pixel(ctx, 85, 145)[3]).toBe(128);
  });

  it('completes frames of gauges with broken parts', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const g = panelGauge('#ff0000', box);
    const broken = [
      { ...g, id: 'a', style: {} as Gauge['style'] },
      { ...g, id: 'b', layout: { x: NaN, y: 1e12, w: 1e12, h: -5, z: 0, locked: false } },
      { ...g, id: 'c', variant: 'noSuchVariant' },
      withClip({ ...g, id: 'd' }, { opacity: 7, scaleX: -3, blur: 1e9, rotation: NaN }),
    ];
    const ctx = frame();
    for (const t of [1, NaN, Infinity]) drawOverlay(ctx, broken, envFor(400, 300, t));
    expect(errors.mock.calls.length).toBeLessThanOrEqual(broken.length);
  });
});
