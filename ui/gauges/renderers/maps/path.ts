// The whole route fitted into the gauge over its basemap, the travelled part
// coloured, and a dot or heading arrow where the recording is now.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D, Rect } from '../../draw/context';
import { drawBackground } from '../../draw/shapes';
import { basemapFor } from '../../../maps/basemaps';
import { type TileLayout, lonLatToPixel, tileLayout } from '../../../maps/mercator';
import { gaugeRect } from '../../render/gaugeValue';
import type { RenderEnv } from '../../render/renderEnv';
import { num } from '../common';
import { drawAttribution, drawEmptyMap, drawMapTitle, drawPositionMarker } from './mapOverlays';
import { boundsLon, headingAt, positionAt, routeBounds } from './routeGeo';
import { pointsThrough } from './routeGeometry';
import { routeLayer } from './routeLayer';
import { drawRoutePolyline } from './routePolyline';
import { markerColor, routeColorSeries, routeColors } from './routeStyle';

export function mapStyleOf(gauge: Gauge): string {
  const style = gauge.value?.mapStyle;
  return typeof style === 'string' && (style as string) !== '' ? style : 'none';
}

// Where the route is fitted: round maps keep it inside the square inscribed
// in the circle, so no part of it hides under the rim.
export function pathContentRect(gauge: Gauge, rect: Rect): Rect {
  if (gauge.style?.mapShape !== 'circle') return rect;
  const side = Math.min(rect.w, rect.h) / Math.SQRT2;
  return { x: rect.x + (rect.w - side) / 2, y: rect.y + (rect.h - side) / 2, w: side, h: side };
}

export function pathLayout(gauge: Gauge, rect: Rect, bounds: NonNullable<ReturnType<typeof routeBounds>>): TileLayout {
  return tileLayout(mapStyleOf(gauge), bounds, rect, pathContentRect(gauge, rect));
}

export function roundedRect(r: Rect): Rect {
  const x = Math.round(r.x);
  const y = Math.round(r.y);
  return { x, y, w: Math.round(r.x + r.w) - x, h: Math.round(r.y + r.h) - y };
}

function drawPathVariant(ctx: Ctx2D, gauge: Gauge, env: RenderEnv, withHeading: boolean): void {
  const rect = roundedRect(gaugeRect(gauge, env));
  if (!(rect.w > 0 && rect.h > 0)) return;
  const scale = env.px;
  drawBackground(ctx, gauge, rect);
  const view = env.viewFor(gauge);
  const route = env.routeFor(gauge);
  const bounds = route ? routeBounds(route) : null;
  if (!view || !route || !bounds || route.samples.length === 0) {
    drawEmptyMap(ctx, gauge, rect, scale);
    drawMapTitle(ctx, gauge, rect, 0, scale);
    return;
  }
  const style = mapStyleOf(gauge);
  const layout = pathLayout(gauge, rect, bounds);
  const layer = routeLayer(gauge, route, bounds, rect, layout, style, scale);
  if (!layer) {
    drawEmptyMap(ctx, gauge, rect, scale);
    drawMapTitle(ctx, gauge, rect, 0, scale);
    return;
  }
  ctx.drawImage(layer.canvas as CanvasImageSource, rect.x, rect.y);

  const tt = view.toTrackTime(env.t);
  const pos = positionAt(route.samples, tt);
  if (pos) {
    const p = lonLatToPixel(boundsLon(bounds, pos.lon), pos.lat, layout.z);
    const hx = p.x * layout.scale + layout.offsetX;
    const hy = p.y * layout.scale + layout.offsetY;
    const colors = routeColors(gauge);
    const series = colors.useRamp ? routeColorSeries(gauge, route) : null;
    const count = pointsThrough(layer.geometry, pos.i);
    ctx.save();
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.lineWidth = layer.lineWidth;
    drawRoutePolyline(
      ctx, layer.xs, layer.ys, count, { x: hx, y: hy, frac: series ? series[pos.i] : NaN }, colors.solid,
      series ? layer.geometry.frac : null, series ? colors.ramp : null,
    );
    ctx.restore();
    const m = Math.min(rect.w, rect.h);
    const r = Math.max(1.4 * layer.lineWidth, 0.022 * m, 3 * scale);
    const heading = withHeading ? (headingAt(route, pos.i, pos.f, num(gauge.value?.smoothing, 0)) ?? 0) : null;
    drawPositionMarker(ctx, hx, hy, r, heading, markerColor(gauge), scale);
  }
  const attribution = layout.provider ? (basemapFor(style)?.attribution ?? '') : '';
  if (attribution) drawAttribution(ctx, gauge, rect, attribution, scale);
  drawMapTitle(ctx, gauge, rect, 0, scale);
}

export function drawPath(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  drawPathVariant(ctx, gauge, env, false);
}

export function drawPathCompass(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  drawPathVariant(ctx, gauge, env, true);
}
