// The part of a route map that does not move: basemap tiles and the whole
// route, drawn once into an offscreen canvas per layout and reused every
// frame; a layer drawn while tiles were still loading is drawn again.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D, Rect } from '../../draw/context';
import { TILE_SIZE, basemapBackground } from '../../../maps/basemaps';
import type { GeoBounds, TileLayout } from '../../../maps/mercator';
import { getTile, isTilePending, tileGeneration } from '../../../maps/tileLoader';
import { type PixelCanvas, createCanvas } from '../../pixels/pixelPlatform';
import type { Track } from '../../../telemetry/track';
import { type RouteGeometry, routeGeometry } from './routeGeometry';
import {
  ROUTE_CASING, colorSeriesKey, mapCornerRadius, mapShapePath, routeColorSeries, routeLineWidth, routeTrackColor,
} from './routeStyle';

const LAYERS_PER_TRACK = 8;

export interface RouteLayer {
  key: string;
  canvas: PixelCanvas;
  complete: boolean;
  geometry: RouteGeometry;
  // The geometry in frame pixels.
  xs: Float64Array;
  ys: Float64Array;
  lineWidth: number;
  builds: number;
}

const layers = new WeakMap<Track, RouteLayer[]>();

const d2 = (v: number) => v.toFixed(2);

export function drawTiles(ctx: Ctx2D, layout: TileLayout, dx: number, dy: number): boolean {
  let complete = true;
  const span = TILE_SIZE * layout.scale;
  for (const t of layout.tiles) {
    const img = getTile(layout.provider, layout.z, t.x, t.y);
    if (img) {
      const x0 = Math.round(t.x * span + layout.offsetX - dx);
      const y0 = Math.round(t.y * span + layout.offsetY - dy);
      const x1 = Math.round((t.x + 1) * span + layout.offsetX - dx);
      const y1 = Math.round((t.y + 1) * span + layout.offsetY - dy);
      ctx.drawImage(img, x0, y0, x1 - x0, y1 - y0);
    } else if (isTilePending(layout.provider, layout.z, t.x, t.y)) {
      complete = false;
    }
  }
  return complete;
}

function paintLayer(layer: RouteLayer, gauge: Gauge, rect: Rect, layout: TileLayout, style: string): void {
  const ctx = layer.canvas.getContext('2d') as Ctx2D;
  ctx.clearRect(0, 0, layer.canvas.width, layer.canvas.height);
  ctx.save();
  mapShapePath(ctx, gauge, { x: 0, y: 0, w: rect.w, h: rect.h });
  ctx.clip();
  let complete = true;
  if (layout.provider) {
    ctx.fillStyle = basemapBackground(style);
    ctx.fillRect(0, 0, rect.w, rect.h);
    complete = drawTiles(ctx, layout, rect.x, rect.y);
  }
  const { xs, ys, geometry } = layer;
  ctx.beginPath();
  for (let k = 0; k < geometry.count; k++) {
    const x = xs[k] - rect.x;
    const y = ys[k] - rect.y;
    if (k === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  ctx.strokeStyle = ROUTE_CASING;
  ctx.lineWidth = 1.8 * layer.lineWidth;
  ctx.stroke();
  ctx.strokeStyle = routeTrackColor(gauge);
  ctx.lineWidth = layer.lineWidth;
  ctx.stroke();
  ctx.restore();
  layer.complete = complete;
  layer.builds++;
}

export function routeLayer(
  gauge: Gauge, track: Track, bounds: GeoBounds, rect: Rect, layout: TileLayout, style: string, scale: number,
): RouteLayer | null {
  const lineWidth = routeLineWidth(gauge, rect, scale);
  const seriesKey = colorSeriesKey(gauge);
  const key = [
    layout.provider ? tileGeneration() : '-', style, layout.provider, layout.z, layout.scale.toFixed(4), d2(layout.offsetX),
    d2(layout.offsetY), d2(rect.x), d2(rect.y), d2(rect.w), d2(rect.h), d2(mapCornerRadius(gauge, rect)),
    gauge.style?.mapShape ?? '', d2(lineWidth), routeTrackColor(gauge), seriesKey, gauge.value?.min ?? '', gauge.value?.max ?? '',
    layout.tiles.map((t) => `${t.x},${t.y}`).join(';'),
  ].join('|');
  let list = layers.get(track);
  if (!list) layers.set(track, (list = []));
  let layer = list.find((l) => l.key === key);
  if (!layer) {
    const geometry = routeGeometry(track, bounds, layout.z, seriesKey, routeColorSeries(gauge, track));
    if (!geometry) return null;
    const xs = new Float64Array(geometry.count);
    const ys = new Float64Array(geometry.count);
    for (let k = 0; k < geometry.count; k++) {
      xs[k] = (geometry.xs[k] + geometry.originX) * layout.scale + layout.offsetX;
      ys[k] = (geometry.ys[k] + geometry.originY) * layout.scale + layout.offsetY;
    }
    layer = {
      key, canvas: createCanvas(Math.max(1, Math.ceil(rect.w)), Math.max(1, Math.ceil(rect.h))), complete: false,
      geometry, xs, ys, lineWidth, builds: 0,
    };
    if (list.length >= LAYERS_PER_TRACK) list.shift();
    list.push(layer);
    paintLayer(layer, gauge, rect, layout, style);
  } else if (!layer.complete) {
    paintLayer(layer, gauge, rect, layout, style);
  }
  return layer;
}
