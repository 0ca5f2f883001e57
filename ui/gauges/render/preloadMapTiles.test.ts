import { beforeEach, describe, expect, it } from 'vitest';
import { lonLatToPixel } from '../../maps/mercator';
import { setTileImageSource } from '../../maps/tileImage';
import { resetTileLoaderForTests } from '../../maps/tileLoader';
import { makeTrack, series } from '../../telemetry/testTracks';
import { PATH3D_EXPORT_TILE_CAP, path3dTileList } from '../renderers/maps/exportTiles';
import { pathLayout } from '../renderers/maps/path';
import { routeBounds } from '../renderers/maps/routeGeo';
import { gaugeAt, sourceOf } from '../renderers/testGauges';
import { preloadMapTileReport } from './preloadMapTiles';

const requested: string[] = [];

beforeEach(() => {
  resetTileLoaderForTests();
  requested.length = 0;
  // Tiles in odd columns fail.
  setTileImageSource(async (provider, z, x, y) => {
    requested.push(`${provider}/${z}/${x}/${y}`);
    if (x % 2) throw new Error('refused');
    return {} as CanvasImageSource;
  });
});

// A ride of about 60 km heading east.
const longRide = () => makeTrack(series(3000, 1, (i) => ({ lat: 45, lon: 7 + i * 2.5e-4, speed: 20, distance: 20 * i })));

describe('map tiles for export', () => {
  it('loads the tiles of a path layout and counts the ones that failed', async () => {
    const track = makeTrack(series(100, 1, (i) => ({ lat: 45 + i * 1e-4, lon: 7 + i * 1e-4 })));
    const gauge = gaugeAt('gpsPath', 'path', { x: 0, y: 0, w: 480, h: 480 }, 1920, 1080);
    gauge.value.mapStyle = 'osm';
    const report = await preloadMapTileReport([gauge], [sourceOf(track)], 1920, 1080);
    const layout = pathLayout(gauge, { x: 0, y: 0, w: 480, h: 480 }, routeBounds(track)!);
    expect(report.requested).toBe(layout.tiles.length);
    expect(report.failed).toBe(layout.tiles.filter((t) => t.x % 2).length);
    expect(report.failed).toBeGreaterThan(0);
  });

  it('asks for nothing for hidden gauges or gauges without a basemap', async () => {
    const track = longRide();
    const hidden = gaugeAt('gps3d', 'path3d', { x: 0, y: 0, w: 400, h: 400 }, 1920, 1080);
    hidden.visible = false;
    const plain = gaugeAt('gpsPath', 'path', { x: 0, y: 0, w: 400, h: 400 }, 1920, 1080);
    plain.value.mapStyle = 'none';
    expect(await preloadMapTileReport([hidden, plain], [sourceOf(track)], 1920, 1080)).toEqual({ failed: 0, requested: 0, skipped: 0 });
  });

  it('bounds the 3-D prefetch of a long ride, nearest the route first', async () => {
    const track = longRide();
    const gauge = gaugeAt('gps3d', 'path3d', { x: 0, y: 0, w: 420, h: 500 }, 1920, 1080);
    gauge.value.mapStyle = 'osm';
    const list = path3dTileList(gauge, track, 1920, 1080, 1)!;
    expect(list.tiles).toHaveLength(PATH3D_EXPORT_TILE_CAP);
    expect(list.skipped).toBeGreaterThan(0);
    const road = new Set(track.samples.map((s) => {
      const p = lonLatToPixel(s.lon!, s.lat!, list.z);
      return `${Math.floor(p.x / 256)},${Math.floor(p.y / 256)}`;
    }));
    const cells = [...road].map((k) => k.split(',').map(Number));
    const ring = (t: { x: number; y: number }) => Math.min(...cells.map(([x, y]) => Math.max(Math.abs(t.x - x), Math.abs(t.y - y))));
    const rings = list.tiles.map(ring);
    expect(rings.slice(0, road.size).every((k) => k === 0)).toBe(true);
    expect(rings.every((k, i) => i === 0 || k >= rings[i - 1])).toBe(true);
    const report = await preloadMapTileReport([gauge], [sourceOf(track)], 1920, 1080);
    expect(report.requested).toBe(PATH3D_EXPORT_TILE_CAP);
    expect(report.skipped).toBe(list.skipped);
  });
});
