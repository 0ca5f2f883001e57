import { beforeAll, describe, expect, it } from 'vitest';
import { VARIANT_CAPABILITIES } from '../catalogue/variants';
import { canvasFiltersWork } from './canvasFilters';
import { frame, pixel, useNodeCanvas } from './testing';
import { VARIANT_RENDERERS } from './variants';

beforeAll(useNodeCanvas);

describe('canvas filter check', () => {
  it('finds working filters and leaves the canvas as it was', () => {
    const ctx = frame(20, 20);
    ctx.fillStyle = '#336699';
    ctx.fillRect(0, 0, 20, 20);
    expect(canvasFiltersWork(ctx)).toBe(true);
    expect(pixel(ctx, 1, 2)).toEqual([0x33, 0x66, 0x99, 255]);
    expect(pixel(ctx, 2, 2)).toEqual([0x33, 0x66, 0x99, 255]);
  });

  it('tells a filter property that changes nothing from a working one', () => {
    const ctx = frame(20, 20);
    Object.defineProperty(ctx, 'filter', { configurable: true, get: () => 'none', set: () => undefined });
    expect('filter' in ctx).toBe(true);
    expect(canvasFiltersWork(ctx)).toBe(false);
  });
});

describe('variant dispatch', () => {
  it('names every variant of the catalogue and no other', () => {
    expect(Object.keys(VARIANT_RENDERERS).sort()).toEqual(Object.keys(VARIANT_CAPABILITIES).sort());
  });
});
