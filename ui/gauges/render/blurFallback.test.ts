import { beforeAll, describe, expect, it, vi } from 'vitest';
import { drawGauge } from './compositor';
import { envFor, frame, panelGauge, pixel, useNodeCanvas, withClip } from './testing';

// The canvases export draws on apply no filter in some web views.
vi.mock('./canvasFilters', () => ({ canvasFiltersWork: () => false, canvasFilterSupported: () => false }));

beforeAll(useNodeCanvas);

describe('blur without canvas filters', () => {
  const box = { x: 0.2, y: 0.2, w: 0.5, h: 0.3 };

  it('spreads the gauge past its edge', () => {
    const sharp = frame();
    drawGauge(sharp, withClip(panelGauge('#0000ff', box), { blur: 0 }), envFor());
    expect(pixel(sharp, 180, 56)[3]).toBe(0);
    const blurred = frame();
    drawGauge(blurred, withClip(panelGauge('#0000ff', box), { blur: 30 }), envFor());
    expect(pixel(blurred, 180, 56)[3]).toBeGreaterThan(20);
    expect(pixel(blurred, 180, 62)[3]).toBeLessThan(255);
  });

  it('casts a drop shadow through the context shadow', () => {
    const ctx = frame();
    drawGauge(ctx, withClip(panelGauge('#0000ff', box), { shadowOpacity: 1, shadowY: 40, shadowBlur: 0, shadowColor: '#ff0000' }), envFor());
    expect(pixel(ctx, 180, 155)).toEqual([255, 0, 0, 255]);
  });
});
