import { createCanvas } from '@napi-rs/canvas';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { basemapBackground } from '../../../maps/basemaps';
import { setTileImageSource } from '../../../maps/tileImage';
import { resetTileLoaderForTests } from '../../../maps/tileLoader';
import { setPixelScale } from '../../draw/scale';
import { frame, pixel, useNodeCanvas } from '../../render/testing';
import { drawVariant } from '../../render/variants';
import { makeTrack, series } from '../../../telemetry/testTracks';
import type { Sample, Track } from '../../../telemetry/track';
import { envWith, gaugeAt, recordTexts } from '../testGauges';
import { chaseCamera, clipGround } from './chaseCamera';
import { groundMosaic, mosaicBuilds } from './groundMosaic';
import { drawAttribution } from './mapOverlays';
import { pathContentRect, pathLayout } from './path';
import { placeFade } from './place';
import { radarGeometry, radarRange } from './radar';
import { headingAt, positionAt, routeBounds, routePoints } from './routeGeo';
import { lonLatToPixel } from '../../../maps/mercator';

beforeAll(useNodeCanvas);

// Tiles answered by hand: each request waits until the test lets it through.
const waiting: (() => void)[] = [];
function solidTile(color: string): CanvasImageSource {
  const c = createCanvas(256, 256);
  const ctx = c.getContext('2d');
  ctx.fillStyle = color;
  ctx.fillRect(0, 0, 256, 256);
  return c as unknown as CanvasImageSource;
}
const settle = async () => {
  for (let k = 0; k < 5; k++) await new Promise((r) => setTimeout(r, 0));
};

beforeEach(() => {
  resetTileLoaderForTests();
  waiting.length = 0;
  setTileImageSource((_p, z, x, y) => new Promise((resolve) => waiting.push(() => resolve(solidTile(`rgb(${(x * 40) % 256}, ${(y * 40) % 256}, ${z * 10})`)))));
});
afterEach(() => {
  setTileImageSource(null);
  setPixelScale(1);
});

const W = 600;
const H = 600;

function line(from: [number, number], to: [number, number], n = 101, extra: (t: number) => Partial<Sample> = () => ({})): Track {
  return makeTrack(series(n, 1, (i, t) => ({
    lat: from[0] + ((to[0] - from[0]) * i) / (n - 1),
    lon: from[1] + ((to[1] - from[1]) * i) / (n - 1),
    speed: 5,
    ...extra(t),
  })));
}

describe('route geometry', () => {
  it('keeps a route across the antimeridian compact', () => {
    const track = line([-17, 179.9], [-17.1, 180.2]);
    track.samples.forEach((s) => (s.lon = s.lon! > 180 ? s.lon! - 360 : s.lon));
    expect(routeBounds(track)).toMatchObject({ minLon: 179.9, maxLon: 180.2 });
    const gauge = gaugeAt('gpsPath', 'path', { x: 0, y: 0, w: 400, h: 400 }, W, H);
    expect(pathLayout(gauge, { x: 0, y: 0, w: 400, h: 400 }, routeBounds(track)!).z).toBeGreaterThanOrEqual(8);
    const shape = routePoints(track)!;
    const xs = Array.from({ length: 101 }, (_, i) => shape.points[2 * i]);
    expect(xs.every((x, i) => i === 0 || x >= xs[i - 1])).toBe(true);
  });

  it('normalises a route into the unit square and repeats the last point where positions are missing', () => {
    const samples: Sample[] = [{ t: 0 }, { t: 1, lat: 10, lon: 20 }, { t: 2 }, { t: 3, lat: 10.1, lon: 20.1 }];
    const shape = routePoints(makeTrack(samples))!;
    expect([...shape.valid]).toEqual([0, 1, 0, 1]);
    expect([shape.points[0], shape.points[1]]).toEqual([0.5, 0.5]);
    expect([shape.points[4], shape.points[5]]).toEqual([shape.points[2], shape.points[3]]);
    expect(shape.points[7]).toBeCloseTo(0, 9);
    expect(routePoints(makeTrack(series(5, 1, () => ({ speed: 1 }))))).toBeNull();
  });

  it('interpolates the position between the samples that have one', () => {
    const samples: Sample[] = [{ t: 0, lat: 1, lon: 179 }, { t: 1 }, { t: 2, lat: 3, lon: -179 }];
    expect(positionAt(samples, 1)).toEqual({ lat: 2, lon: 180, i: 0, f: 0.5 });
    expect(positionAt(samples, 5)).toEqual({ lat: 3, lon: -179, i: 2, f: 0 });
    expect(positionAt([{ t: 0 }], 0)).toBeNull();
  });

  it.each([
    ['due south', [45.01, 7], [44.99, 7], Math.PI],
    ['due north', [44.99, 7], [45.01, 7], 0],
  ])('turns the short way round heading %s', (_name, from, to, expected) => {
    // A slight zigzag puts the bearings either side of the cardinal direction.
    const track = line(from as [number, number], to as [number, number], 41);
    track.samples.forEach((s, i) => (s.lon! += (i % 2 ? 1 : -1) * 1e-6));
    for (const f of [0, 0.25, 0.5, 0.75]) {
      const h = headingAt(track, 20, f, 0)!;
      const off = Math.abs(Math.atan2(Math.sin(h - expected), Math.cos(h - expected)));
      expect(off).toBeLessThan(0.2);
    }
  });
});

describe('path maps', () => {
  const route = () => line([45, 7], [45.02, 7.03]);

  it('keeps a round map\'s route inside its inscribed square and its attribution inside the circle', () => {
    const rect = { x: 100, y: 100, w: 400, h: 400 };
    const gauge = gaugeAt('gpsPath', 'path', rect, W, H);
    gauge.style.mapShape = 'circle';
    const fit = pathContentRect(gauge, rect);
    expect(fit.w).toBeCloseTo(400 / Math.SQRT2, 6);
    const layout = pathLayout(gauge, rect, routeBounds(route())!);
    for (const s of route().samples) {
      const p = lonLatToPixel(s.lon!, s.lat!, layout.z);
      const x = p.x * layout.scale + layout.offsetX;
      const y = p.y * layout.scale + layout.offsetY;
      expect(x).toBeGreaterThanOrEqual(fit.x - 1e-6);
      expect(x).toBeLessThanOrEqual(fit.x + fit.w + 1e-6);
      expect(y).toBeGreaterThanOrEqual(fit.y - 1e-6);
      expect(y).toBeLessThanOrEqual(fit.y + fit.h + 1e-6);
    }
    const ctx = frame(W, H);
    const texts = recordTexts(() => drawAttribution(ctx, gauge, rect, '© OpenStreetMap', 1));
    const { data } = ctx.getImageData(0, 0, W, H);
    for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) {
      if (data[(y * W + x) * 4 + 3] > 0) expect(Math.hypot(x + 0.5 - 300, y + 0.5 - 300)).toBeLessThanOrEqual(200);
    }
    expect(texts).toHaveLength(1);
  });

  it('draws over the background colour while a tile loads, then again with the tile', async () => {
    const rect = { x: 0, y: 0, w: 300, h: 300 };
    const gauge = gaugeAt('gpsPath', 'path', rect, W, H);
    gauge.value.mapStyle = 'osm';
    const track = route();
    const env = envWith(track, 0, W, H, { px: 1 });
    const layout = pathLayout(gauge, rect, routeBounds(track)!);
    const first = layout.tiles[0];
    const span = 256 * layout.scale;
    const x = Math.max(2, Math.min(298, first.x * span + layout.offsetX + span / 2));
    const y = Math.max(2, Math.min(298, first.y * span + layout.offsetY + span / 2));
    const probe = [Math.round(x), Math.round(y)];
    const before = frame(W, H);
    drawVariant(before, gauge, env);
    expect(pixel(before, probe[0], probe[1]).slice(0, 3)).toEqual([0xf2, 0xef, 0xe9]);
    expect(basemapBackground('osm')).toBe('#f2efe9');
    waiting.splice(0).forEach((go) => go());
    await settle();
    const after = frame(W, H);
    drawVariant(after, gauge, env);
    expect(pixel(after, probe[0], probe[1]).slice(0, 3)).toEqual([(first.x * 40) % 256, (first.y * 40) % 256, layout.z * 10]);
  });

  it('points the pathCompass arrow north at a standstill without bearings', () => {
    const track = makeTrack(series(30, 1, () => ({ lat: 45, lon: 7, speed: 0 })));
    expect(headingAt(track, 10, 0, 3)).toBeNull();
    const gauge = gaugeAt('gpsPathCompass', 'pathCompass', { x: 0, y: 0, w: 400, h: 400 }, W, H);
    gauge.value.mapStyle = 'none';
    gauge.value.gradientField = 'none';
    gauge.style.path.fill = { type: 'solid', color: '#00ff00' };
    const ctx = frame(W, H);
    drawVariant(ctx, gauge, envWith(track, 10, W, H, { px: 1 }));
    const r = Math.max(1.4 * ((3 * 400) / 150), 0.022 * 400, 3);
    const d = 0.85 * r;
    const green = (p: number[]) => p[0] < 100 && p[1] > 200;
    expect(green(pixel(ctx, 200, 200 - 1.5 * d))).toBe(true);
    expect(green(pixel(ctx, 200, 200 + 1.5 * d))).toBe(false);
  });

  it('sizes the attribution in reference pixels, so a 4K frame matches the preview', () => {
    const gauge = gaugeAt('gpsPath', 'path', { x: 0, y: 0, w: 200, h: 200 }, W, H);
    const size = (scale: number) => recordTexts(() => drawAttribution(frame(W * 2, H * 2), gauge, { x: 0, y: 0, w: 200 * scale, h: 200 * scale }, '© OpenStreetMap', scale))[0].size;
    expect(size(1)).toBeCloseTo(9, 6);
    expect(size(2)).toBeCloseTo(18, 6);
  });
});

describe('radar', () => {
  it.each([[10, undefined, 400], [40, undefined, 800], [25, undefined, 600], [40, 250, 250], [40, 1e12, 100_000]])(
    'at %i km/h with look-ahead %s shows %i m', (kmh, look, metres) => expect(radarRange(look, kmh)).toBeCloseTo(metres, 6),
  );

  it('shows the range from the speed over the last seconds', () => {
    const track = line([45, 7], [45.01, 7], 101, () => ({ speed: 40 / 3.6 }));
    const gauge = gaugeAt('gpsPath', 'pathRadar', { x: 0, y: 0, w: 400, h: 400 }, W, H);
    const texts = recordTexts(() => drawVariant(frame(W, H), gauge, envWith(track, 50, W, H, { px: 1 })));
    expect(texts.map((t) => t.text)).toContain('800 m');
  });

  it('puts the finish flag on the rim in its direction when it is out of range', () => {
    // Heading north, then a long leg east: the finish lies to the right.
    const samples = [...series(20, 1, (i) => ({ lat: 45 + i * 1e-4, lon: 7, speed: 3 })),
      ...series(20, 1, (i) => ({ lat: 45.0019, lon: 7.001 + i * 0.01, speed: 3 })).map((s) => ({ ...s, t: s.t + 20 }))];
    const track = makeTrack(samples);
    const gauge = gaugeAt('gpsPath', 'pathRadar', { x: 0, y: 0, w: 400, h: 400 }, W, H);
    gauge.showTitle = false;
    const ctx = frame(W, H);
    drawVariant(ctx, gauge, envWith(track, 10, W, H, { px: 1 }));
    const { cx, cy, rho } = radarGeometry(gauge, { x: 0, y: 0, w: 400, h: 400 }, 1);
    const size = 0.075 * rho;
    const [r, g, b] = pixel(ctx, cx + 0.9 * rho + 0.6 * size, cy - 1.4 * size);
    expect(Math.min(r, g, b)).toBeGreaterThan(200);
  });

  it('keeps its disc radius at zero when the title strip is taller than the gauge', () => {
    const gauge = gaugeAt('gpsPath', 'pathRadar', { x: 0, y: 0, w: 200, h: 10 }, W, H);
    gauge.showTitle = true;
    gauge.title = 'RADAR';
    expect(radarGeometry(gauge, { x: 0, y: 0, w: 200, h: 10 }, 1).rho).toBe(0);
  });
});

describe('3-D view', () => {
  it('clips at the near plane instead of dropping points behind it', () => {
    const cam = chaseCamera({ x: 0, y: 0, w: 400, h: 400 }, 100);
    expect(clipGround(cam, [-50, 0], [-10, 0])).toBeNull();
    const seg = clipGround(cam, [-50, 10], [50, 10])!;
    expect(seg[0][0]).toBeCloseTo(-2, 3);
    expect(seg[0][1]).toBe(10);
    expect(clipGround(cam, [0, 0], [1000, 0], 400)![1][0]).toBeCloseTo(400, 9);
  });

  it('draws the grid until a tile is ready, then the map', async () => {
    const track = line([45, 7], [45.02, 7]);
    const gauge = gaugeAt('gps3d', 'path3d', { x: 0, y: 0, w: 400, h: 400 }, W, H);
    gauge.value.mapStyle = 'osm';
    const env = envWith(track, 50, W, H, { px: 1 });
    const probe: [number, number] = [30, 380];
    const first = frame(W, H);
    drawVariant(first, gauge, env);
    expect(groundMosaic(gauge.id, 'osm', 'osm', 17, { x0: 0, y0: 0, x1: 0, y1: 0 })).toBeNull();
    const builds = mosaicBuilds();
    const grid = pixel(first, ...probe);
    waiting.splice(0).forEach((go) => go());
    await settle();
    const second = frame(W, H);
    drawVariant(second, gauge, env);
    expect(mosaicBuilds()).toBe(builds + 1);
    expect(pixel(second, ...probe)).not.toEqual(grid);
    drawVariant(frame(W, H), gauge, env);
    expect(mosaicBuilds()).toBe(builds + 1);
  });
});

describe('place', () => {
  const labels = (change: number) => (t: number) => (t < change ? 'Main Street · Old Town' : 'High Street · Old Town');
  it.each([
    ['long before the change', 9, { mix: 1, to: 'Main Street · Old Town' }],
    ['0.15 s after it', 10.15, { from: 'Main Street · Old Town', to: 'High Street · Old Town' }],
    ['0.3 s after it', 10.31, { mix: 1, to: 'High Street · Old Town' }],
  ])('cross-fades a new street %s', (_name, t, expected) => {
    const fade = placeFade(labels(10), t);
    expect(fade).toMatchObject(expected);
    if (!('mix' in expected)) expect(fade.mix).toBeCloseTo(0.5, 1);
  });

  it('shows "—" while no label is known', () => {
    const gauge = gaugeAt('street', 'place', { x: 0, y: 0, w: 400, h: 100 }, W, H);
    const geocode = vi.fn();
    const texts = recordTexts(() => drawVariant(frame(W, H), gauge, envWith(makeTrack(series(10, 1, () => ({}))), 5, W, H, { px: 1 })));
    expect(texts.map((t) => t.text)).toContain('—');
    expect(geocode).not.toHaveBeenCalled();
  });
});
