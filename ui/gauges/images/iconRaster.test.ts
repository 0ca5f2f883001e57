import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ICONS } from '../catalogue/icons';
import { nodePixelPlatform } from '../pixels/nodePixels';
import type { PixelCanvas, PixelPlatform } from '../pixels/pixelPlatform';

async function fresh(platform: PixelPlatform = nodePixelPlatform) {
  vi.resetModules();
  (await import('../pixels/pixelPlatform')).setPixelPlatform(platform);
  return { ...(await import('./iconRaster')), ...(await import('./imageCache')) };
}

function pixels(canvas: PixelCanvas) {
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D;
  const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
  return {
    at: (x: number, y: number) => [...data.slice((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 4)],
    opaque: () => {
      let n = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i] > 200) n++;
      return n;
    },
    colours: () => {
      const seen = new Set<string>();
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0) seen.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
      return seen;
    },
  };
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => warn.mockRestore());

describe('icon rasters', () => {
  it('tints the glyph inside and leaves the outside transparent', async () => {
    const { iconRaster, waitForImages, imagesLoadedCount } = await fresh();
    expect(iconRaster('heart', '#00ff00', 64)).toBeNull();
    await waitForImages();
    const canvas = iconRaster('heart', '#00ff00', 64)!;
    expect([canvas.width, canvas.height]).toEqual([64, 64]);
    const p = pixels(canvas);
    // The heart's outline crosses the middle of its top lobes; the corners are empty.
    expect(p.at(0, 0)[3]).toBe(0);
    expect(p.at(63, 63)[3]).toBe(0);
    expect(p.at(32, 32)[3]).toBe(0);
    expect(p.opaque()).toBeGreaterThan(200);
    expect(p.colours()).toEqual(new Set(['0,255,0']));
    expect(imagesLoadedCount()).toBe(1);
  });

  it('draws the climb icon as an outline with its arrow', async () => {
    const { iconRaster, waitForImages } = await fresh();
    iconRaster('mountainUp', '#ff0000', 256);
    await waitForImages();
    const p = pixels(iconRaster('mountainUp', '#ff0000', 256)!);
    expect(p.at(204, 120)).toEqual([255, 0, 0, 255]);
    expect(p.at(92, 88 + 10)[3]).toBe(255);
    expect(p.at(92, 180)[3]).toBe(0);
    expect(p.at(240, 200)[3]).toBe(0);
  });

  it('rasterizes every icon at the 8-pixel minimum', async () => {
    const { iconRaster, waitForImages } = await fresh();
    expect(iconRaster('heart', '#fff', 3.2)).toBeNull();
    for (const icon of ICONS) iconRaster(icon.id, '#fff', 3.2);
    await waitForImages();
    for (const icon of ICONS) {
      const canvas = iconRaster(icon.id, '#fff', 3.2)!;
      expect(canvas.width, icon.id).toBe(8);
      expect(pixels(canvas).colours().size, icon.id).toBeGreaterThan(0);
    }
    expect(iconRaster('heart', '#fff', NaN)?.width).toBe(8);
    expect(warn).not.toHaveBeenCalled();
  });

  it('shows the latest raster of an icon and colour while another size loads', async () => {
    const { iconRaster, waitForImages } = await fresh();
    iconRaster('fire', '#f00', 16);
    await waitForImages();
    const small = iconRaster('fire', '#f00', 16);
    expect(iconRaster('fire', '#f00', 32)).toBe(small);
    expect(iconRaster('fire', '#0f0', 32)).toBeNull();
    await waitForImages();
    expect(iconRaster('fire', '#f00', 32)!.width).toBe(32);
    expect(iconRaster('fire', '#f00', 48)!.width).toBe(32);
  });

  it('answers nothing for unknown ids and logs a failed load once', async () => {
    const failing: PixelPlatform = { ...nodePixelPlatform, loadSvg: () => Promise.reject(new Error('bad svg')) };
    const { iconRaster, waitForImages, imagesLoadedCount } = await fresh(failing);
    expect(iconRaster('nope', '#fff', 32)).toBeNull();
    iconRaster('heart', '#fff', 32);
    await waitForImages();
    expect(iconRaster('heart', '#fff', 32)).toBeNull();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('icon "heart" failed to rasterize');
    expect(imagesLoadedCount()).toBe(0);
  });

  it('keeps icon rasters when the image cache is cleared', async () => {
    const { iconRaster, waitForImages, clearImageCache } = await fresh();
    iconRaster('gauge', '#fff', 20);
    await waitForImages();
    const raster = iconRaster('gauge', '#fff', 20);
    clearImageCache();
    expect(iconRaster('gauge', '#fff', 20)).toBe(raster);
  });
});
