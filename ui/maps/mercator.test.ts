import { afterEach, describe, expect, it } from 'vitest';
import { setPixelScale } from '../app/pixelScale';
import { basemapBackground, basemapFor, effectiveBasemap } from './basemaps';
import { replaceMapCartoKey } from './cartoKey';
import { lonLatToPixel, tileLayout } from './mercator';

const view = { x: 0, y: 0, w: 400, h: 300 };

afterEach(() => {
  setPixelScale(1);
  replaceMapCartoKey('');
});

describe('Web-Mercator', () => {
  it('projects the null island and clamps the poles', () => {
    expect(lonLatToPixel(0, 0, 0)).toEqual({ x: 128, y: 128 });
    expect(lonLatToPixel(180, 90, 1).y).toBeCloseTo(lonLatToPixel(180, 89.9999, 1).y, 9);
    expect(lonLatToPixel(180, 90, 1).x).toBe(512);
  });

  it('fits a single point at the style maximum zoom', () => {
    const point = { minLat: 45, maxLat: 45, minLon: 7, maxLon: 7 };
    expect(tileLayout('osm', point, view).z).toBe(19);
    expect(tileLayout('satellite', point, view).z).toBe(16);
    expect(tileLayout('none', point, view)).toMatchObject({ z: 20, provider: '', tiles: [] });
  });

  it('centres the bounds and lists the tiles over the view, column by column', () => {
    const bounds = { minLat: 48.8, maxLat: 48.9, minLon: 2.3, maxLon: 2.4 };
    const layout = tileLayout('osm', bounds, view);
    const a = lonLatToPixel(2.3, 48.9, layout.z);
    const b = lonLatToPixel(2.4, 48.8, layout.z);
    const centreX = ((a.x + b.x) / 2) * layout.scale + layout.offsetX;
    const centreY = ((a.y + b.y) / 2) * layout.scale + layout.offsetY;
    expect(centreX).toBeCloseTo(200, 6);
    expect(centreY).toBeCloseTo(150, 6);
    expect((b.x - a.x) * layout.scale).toBeLessThanOrEqual(0.92 * 400 + 1e-6);
    const span = 256 * layout.scale;
    for (const t of layout.tiles) {
      expect(t.x * span + layout.offsetX).toBeLessThanOrEqual(400);
      expect((t.x + 1) * span + layout.offsetX).toBeGreaterThanOrEqual(0);
    }
    const columns = layout.tiles.map((t) => t.x);
    expect(columns).toEqual([...columns].sort((p, q) => p - q));
  });

  it('keeps columns past the antimeridian as computed', () => {
    const bounds = { minLat: -20, maxLat: -10, minLon: 170, maxLon: 190 };
    const layout = tileLayout('osm', bounds, view);
    const n = 2 ** layout.z;
    expect(layout.tiles.some((t) => t.x >= n)).toBe(true);
    expect(layout.tiles.every((t) => t.y >= 0 && t.y < n)).toBe(true);
  });

  it('takes its zoom from the reference frame, not the output size', () => {
    const bounds = { minLat: 48.8, maxLat: 48.9, minLon: 2.3, maxLon: 2.4 };
    const preview = tileLayout('osm', bounds, view);
    setPixelScale(2);
    const big = { x: 0, y: 0, w: 800, h: 600 };
    const exported = tileLayout('osm', bounds, big);
    expect(exported.z).toBe(preview.z);
    expect(exported.scale).toBeCloseTo(preview.scale * 2, 9);
  });
});

describe('basemap catalogue', () => {
  it('draws the CARTO styles from OSM until a key is set', () => {
    expect(effectiveBasemap('cartoDark')).toBe('osmDark');
    expect(basemapFor('cartoDark')).toEqual({ provider: 'osm-dark', maxZoom: 19, attribution: '© OpenStreetMap' });
    expect(basemapBackground('cartoDark')).toBe('#16181c');
    replaceMapCartoKey(' key ');
    expect(basemapFor('cartoDark')).toEqual({ provider: 'carto-dark', maxZoom: 20, attribution: '© OpenStreetMap · © CARTO' });
    expect(basemapBackground('cartoLight')).toBe('#f2f2f2');
    expect(basemapFor('satellite')?.attribution).toBe('');
    expect(basemapFor('none')).toBeNull();
    expect(basemapFor('mystery')).toBeNull();
    expect(basemapBackground('mystery')).toBe('#f2efe9');
  });
});
