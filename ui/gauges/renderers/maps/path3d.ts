// A chase-camera view of the road ahead in perspective, over a perspective
// basemap or a world-aligned ground grid.
import type { Gauge } from '../../../app/store/projectModel';
import { colorRamp, shade } from '../../draw/colors';
import type { Ctx2D } from '../../draw/context';
import { niceStep } from '../../draw/layout';
import { drawStyledText } from '../../draw/text';
import { iconRaster } from '../../images/iconRaster';
import { getImage } from '../../images/imageCache';
import { basemapFor } from '../../../maps/basemaps';
import type { Track } from '../../../telemetry/track';
import { gaugeRect } from '../../render/gaugeValue';
import type { RenderEnv } from '../../render/renderEnv';
import { clamp, labelFont, num } from '../common';
import { pathColor } from '../graphs/pathColors';
import { AHEAD, BEHIND, type ChaseCamera, chaseCamera, chaseLookahead, clipGround, depthOf, project } from './chaseCamera';
import { groundMosaic, groundTexture, positionPixel, textureTiles, warpMosaic } from './groundMosaic';
import { drawAttribution, drawEmptyMap, drawMapTitle } from './mapOverlays';
import { mapStyleOf, roundedRect } from './path';
import { hasPosition, headingAt, positionAt } from './routeGeo';
import { ROUTE_BUCKETS } from './routePolyline';
import { markerColor, routeColorSeries, routeColors } from './routeStyle';

const M_PER_DEG = 111_320;
const RIBBON_AHEAD_POINTS = 600;
const RIBBON_BEHIND_SAMPLES = 60;
const SUBDIVISIONS = 16;
const NEAR_BEHIND = 0.2;

const meanLats = new WeakMap<Track, number>();

export function meanLatitude(track: Track): number {
  const known = meanLats.get(track);
  if (known !== undefined) return known;
  let sum = 0;
  let n = 0;
  for (const s of track.samples) {
    if (!hasPosition(s)) continue;
    sum += s.lat!;
    if (++n >= 400) break;
  }
  const v = n > 0 ? sum / n : 0;
  meanLats.set(track, v);
  return v;
}

interface GroundPoint {
  f: number;
  r: number;
  frac: number;
}

// Route points around the position in metres (forward, right), subdivided
// so long segments bend with the perspective.
function ribbonPoints(
  route: Track, i: number, pos: { lat: number; lon: number }, heading: number, L: number, series: Float64Array | null,
): GroundPoint[] {
  const samples = route.samples;
  const cosLat = Math.cos((pos.lat * Math.PI) / 180);
  const sinH = Math.sin(heading);
  const cosH = Math.cos(heading);
  const toGround = (lat: number, lon: number, frac: number): GroundPoint => {
    let dLon = lon - pos.lon;
    if (dLon > 180) dLon -= 360;
    if (dLon < -180) dLon += 360;
    const e = dLon * M_PER_DEG * cosLat;
    const n = (lat - pos.lat) * M_PER_DEG;
    return { f: e * sinH + n * cosH, r: e * cosH - n * sinH, frac };
  };
  const fracAt = (k: number) => (series ? series[k] : NaN);
  const behind: GroundPoint[] = [];
  for (let k = i, used = 0; k >= 0 && used < RIBBON_BEHIND_SAMPLES; k--, used++) {
    const s = samples[k];
    if (!hasPosition(s)) continue;
    const p = toGround(s.lat!, s.lon!, fracAt(k));
    if (Math.hypot(p.f, p.r) > NEAR_BEHIND * L) {
      behind.push(p);
      break;
    }
    behind.push(p);
  }
  const out: GroundPoint[] = behind.reverse();
  out.push({ f: 0, r: 0, frac: fracAt(i) });
  const far = AHEAD * L;
  const stepLen = far / SUBDIVISIONS;
  let travelled = 0;
  let count = 0;
  for (let k = i + 1; k < samples.length && count < RIBBON_AHEAD_POINTS; k++) {
    const s = samples[k];
    if (!hasPosition(s)) continue;
    const p = toGround(s.lat!, s.lon!, fracAt(k));
    const last = out[out.length - 1];
    const len = Math.hypot(p.f - last.f, p.r - last.r);
    const steps = Math.min(SUBDIVISIONS, Math.max(1, Math.ceil(len / stepLen)));
    for (let j = 1; j <= steps; j++) {
      const t = j / steps;
      out.push({ f: last.f + (p.f - last.f) * t, r: last.r + (p.r - last.r) * t, frac: p.frac });
    }
    count++;
    travelled += len;
    if (travelled >= far) break;
  }
  return out;
}



function drawGrid(ctx: Ctx2D, cam: ChaseCamera, rect: { x: number; y: number; w: number; h: number }, pos: { lat: number; lon: number }, heading: number, scale: number): void {
  const L = cam.L;
  const ground = ctx.createLinearGradient(0, cam.horizon, 0, cam.bottom);
  ground.addColorStop(0, 'rgba(10,14,20,0)');
  ground.addColorStop(0.18, 'rgba(10,14,20,0.16)');
  ground.addColorStop(1, 'rgba(6,8,12,0.4)');
  ctx.fillStyle = ground;
  ctx.fillRect(rect.x, cam.horizon, rect.w, cam.bottom - cam.horizon);
  const step = niceStep(L, 4);
  const cosLat = Math.cos((pos.lat * Math.PI) / 180);
  const east = pos.lon * M_PER_DEG * cosLat;
  const north = pos.lat * M_PER_DEG;
  const reach = AHEAD * L;
  const sinH = Math.sin(heading);
  const cosH = Math.cos(heading);
  const toFR = (e: number, n: number): [number, number] => [e * sinH + n * cosH, e * cosH - n * sinH];
  const lines = ctx.createLinearGradient(0, cam.horizon, 0, cam.bottom);
  lines.addColorStop(0, 'rgba(255,255,255,0)');
  lines.addColorStop(0.3, 'rgba(255,255,255,0.06)');
  lines.addColorStop(1, 'rgba(255,255,255,0.16)');
  ctx.beginPath();
  const addLine = (a: [number, number], b: [number, number]) => {
    const seg = clipGround(cam, a, b, reach);
    if (!seg) return;
    const p = project(cam, seg[0][0], seg[0][1]);
    const q = project(cam, seg[1][0], seg[1][1]);
    if (!p || !q) return;
    ctx.moveTo(p[0], p[1]);
    ctx.lineTo(q[0], q[1]);
  };
  for (let e = Math.ceil((east - reach) / step) * step; e <= east + reach; e += step) {
    addLine(toFR(e - east, -reach), toFR(e - east, reach));
  }
  for (let n = Math.ceil((north - reach) / step) * step; n <= north + reach; n += step) {
    addLine(toFR(-reach, n - north), toFR(reach, n - north));
  }
  ctx.strokeStyle = lines;
  ctx.lineWidth = scale;
  ctx.stroke();
}

function drawRibbon(
  ctx: Ctx2D, cam: ChaseCamera, pts: GroundPoint[], M: number, scale: number, colors: ReturnType<typeof routeColors>, useRamp: boolean,
): void {
  const L = cam.L;
  const far = AHEAD * L;
  const halfAt = (d: number) => Math.max(0.5 * scale, Math.min(1.4 * M, (M * BEHIND * L) / d));
  const alphaAt = (d: number) => clamp((1 - (d - BEHIND * L) / (AHEAD * L)) * 1.6, 0, 1);
  interface Quad { pts: number[]; bucket: number; alpha: number }
  const quads: Quad[] = [];
  const casing: number[][] = [];
  for (let k = 0; k + 1 < pts.length; k++) {
    const seg = clipGround(cam, [pts[k].f, pts[k].r], [pts[k + 1].f, pts[k + 1].r], far);
    if (!seg) continue;
    const p = project(cam, seg[0][0], seg[0][1]);
    const q = project(cam, seg[1][0], seg[1][1]);
    if (!p || !q) continue;
    const dp = depthOf(cam, seg[0][0]);
    const dq = depthOf(cam, seg[1][0]);
    const len = Math.hypot(q[0] - p[0], q[1] - p[1]);
    if (!(len > 1e-6)) continue;
    const nx = -(q[1] - p[1]) / len;
    const ny = (q[0] - p[0]) / len;
    const quad = (s: number) => {
      const wp = halfAt(dp) * s;
      const wq = halfAt(dq) * s;
      return [p[0] + nx * wp, p[1] + ny * wp, q[0] + nx * wq, q[1] + ny * wq, q[0] - nx * wq, q[1] - ny * wq, p[0] - nx * wp, p[1] - ny * wp];
    };
    casing.push(quad(1.8));
    const f = pts[k + 1].frac;
    const bucket = useRamp ? Math.min(ROUTE_BUCKETS - 1, Math.max(0, Math.floor((Number.isNaN(f) ? 0 : f) * ROUTE_BUCKETS))) : -1;
    quads.push({ pts: quad(1), bucket, alpha: Math.round(alphaAt((dp + dq) / 2) * 16) / 16 });
  }
  const fillQuads = (list: number[][]) => {
    ctx.beginPath();
    for (const q of list) {
      ctx.moveTo(q[0], q[1]);
      ctx.lineTo(q[2], q[3]);
      ctx.lineTo(q[4], q[5]);
      ctx.lineTo(q[6], q[7]);
      ctx.closePath();
    }
    ctx.fill();
  };
  const shadow = ctx.createLinearGradient(0, cam.horizon, 0, (cam.horizon + cam.camera) / 2);
  shadow.addColorStop(0, 'rgba(0,0,0,0)');
  shadow.addColorStop(1, 'rgba(0,0,0,0.6)');
  ctx.fillStyle = shadow;
  fillQuads(casing);
  // Segments of one colour and alpha are filled together.
  ctx.save();
  let k = 0;
  while (k < quads.length) {
    const { bucket, alpha } = quads[k];
    const group: number[][] = [];
    while (k < quads.length && quads[k].bucket === bucket && quads[k].alpha === alpha) group.push(quads[k++].pts);
    if (alpha <= 0) continue;
    ctx.globalAlpha = alpha;
    ctx.fillStyle = bucket < 0 ? colors.solid : colorRamp(bucket / (ROUTE_BUCKETS - 1), colors.ramp);
    fillQuads(group);
  }
  ctx.restore();
}

function drawMarker(ctx: Ctx2D, gauge: Gauge, cam: ChaseCamera, rect: { w: number; h: number }, scale: number): void {
  const icon = gauge.style?.icon;
  const m = Math.min(rect.w, rect.h);
  const iconSize = num(icon?.size, 0.46);
  const image = icon?.source === 'builtin' && icon.id ? iconRaster(icon.id, icon.color, 2 * Math.max(10 * scale, 0.55 * m * iconSize))
    : icon?.source === 'custom' && icon.imageRef ? getImage(icon.imageRef) : null;
  if (image) {
    const size = Math.max(10 * scale, 0.55 * m * iconSize);
    const iw = (image as { width?: number }).width ?? 1;
    const ih = (image as { height?: number }).height ?? 1;
    const aspect = icon?.source === 'custom' && iw > 0 && ih > 0 ? iw / ih : 1;
    const w = aspect >= 1 ? size : size * aspect;
    const h = aspect >= 1 ? size / aspect : size;
    ctx.save();
    ctx.beginPath();
    ctx.ellipse(cam.cx, cam.camera, 0.34 * size, 0.12 * size, 0, 0, Math.PI * 2);
    ctx.fillStyle = 'rgba(0,0,0,0.3)';
    ctx.fill();
    ctx.shadowColor = 'rgba(0,0,0,0.5)';
    ctx.shadowBlur = 0.08 * size;
    ctx.shadowOffsetY = 0.04 * size;
    ctx.drawImage(image as CanvasImageSource, cam.cx - w / 2, cam.camera - h, w, h);
    ctx.restore();
    return;
  }
  const s = Math.max(0.1, iconSize);
  const L = cam.L;
  const ground: [number, number][] = [[0.2 * L * s, 0], [0, -0.082 * L * s], [0.057 * L * s, 0], [0, 0.082 * L * s]];
  const pts = ground.map(([f, r]) => project(cam, f, r));
  if (pts.some((p) => !p)) return;
  const P = pts as [number, number][];
  const outline = (dy: number) => {
    ctx.beginPath();
    ctx.moveTo(P[0][0], P[0][1] + dy);
    for (let k = 1; k < P.length; k++) ctx.lineTo(P[k][0], P[k][1] + dy);
    ctx.closePath();
  };
  const color = markerColor(gauge);
  ctx.save();
  outline(2 * scale);
  ctx.fillStyle = 'rgba(0,0,0,0.32)';
  ctx.fill();
  const g = ctx.createLinearGradient(P[0][0], P[0][1], P[2][0], P[2][1] + 1e-3);
  g.addColorStop(0, shade(color, -0.18));
  g.addColorStop(1, shade(color, 0.22));
  outline(0);
  ctx.fillStyle = g;
  ctx.fill();
  ctx.strokeStyle = 'rgba(0,0,0,0.65)';
  ctx.lineWidth = scale;
  ctx.lineJoin = 'round';
  ctx.stroke();
  ctx.restore();
}

function drawCompassBadge(ctx: Ctx2D, gauge: Gauge, rect: { x: number; y: number; w: number; h: number }, heading: number, scale: number): number {
  const R = Math.max(8 * scale, 0.06 * Math.min(rect.w, rect.h));
  const cx = rect.x + rect.w - 0.04 * rect.w - R;
  const cy = rect.y + 0.06 * rect.h + R;
  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, R, 0, Math.PI * 2);
  ctx.fillStyle = 'rgba(8,10,14,0.5)';
  ctx.fill();
  ctx.strokeStyle = 'rgba(255,255,255,0.35)';
  ctx.lineWidth = scale;
  ctx.stroke();
  ctx.translate(cx, cy);
  ctx.rotate(-heading);
  const color = pathColor(gauge);
  ctx.beginPath();
  ctx.moveTo(0, -0.8 * R);
  ctx.lineTo(-0.28 * R, 0);
  ctx.lineTo(0.28 * R, 0);
  ctx.closePath();
  ctx.fillStyle = color;
  ctx.fill();
  drawStyledText(ctx, 'N', 0, 0.42 * R, { ...labelFont(gauge), color, letterSpacing: 0 }, 0.6 * R, { align: 'center', baseline: 'middle' });
  ctx.restore();
  return 2 * R + 0.04 * rect.w;
}

export function drawPath3d(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const rect = roundedRect(gaugeRect(gauge, env));
  if (!(rect.w > 0 && rect.h > 0)) return;
  const scale = env.px;
  const view = env.viewFor(gauge);
  const route = env.routeFor(gauge);
  const pos = view && route ? positionAt(route.samples, view.toTrackTime(env.t)) : null;
  if (!view || !route || !pos) {
    drawEmptyMap(ctx, gauge, rect, scale);
    drawMapTitle(ctx, gauge, rect, 0, scale);
    return;
  }
  const heading = headingAt(route, pos.i, pos.f, num(gauge.value?.smoothing, 0)) ?? 0;
  const L = chaseLookahead(gauge.value?.lookaheadM, route);
  const cam = chaseCamera(rect, L);
  ctx.save();
  ctx.beginPath();
  ctx.rect(rect.x, rect.y, rect.w, rect.h);
  ctx.clip();

  const style = mapStyleOf(gauge);
  const basemap = style === 'none' ? null : basemapFor(style);
  let mapped = false;
  if (basemap) {
    const tex = groundTexture(L, rect.h, scale, meanLatitude(route), basemap.maxZoom);
    const p = positionPixel(pos.lat, pos.lon, tex.z);
    const mosaic = groundMosaic(gauge.id, basemap.provider, style, tex.z, textureTiles(p.x, p.y, tex.half, tex.z));
    if (mosaic) {
      warpMosaic(ctx, cam, rect, mosaic, p.x, p.y, heading, tex);
      const haze = ctx.createLinearGradient(0, cam.horizon, 0, cam.bottom);
      haze.addColorStop(0, 'rgba(7,9,13,0.85)');
      haze.addColorStop(0.16, 'rgba(7,9,13,0.32)');
      haze.addColorStop(0.5, 'rgba(7,9,13,0)');
      ctx.fillStyle = haze;
      ctx.fillRect(rect.x, cam.horizon, rect.w, cam.bottom - cam.horizon);
      mapped = true;
    }
  }
  if (!mapped) drawGrid(ctx, cam, rect, pos, heading, scale);
  ctx.strokeStyle = 'rgba(255,255,255,0.16)';
  ctx.lineWidth = scale;
  ctx.beginPath();
  ctx.moveTo(rect.x, cam.horizon);
  ctx.lineTo(rect.x + rect.w, cam.horizon);
  ctx.stroke();

  const colors = routeColors(gauge);
  const series = colors.useRamp ? routeColorSeries(gauge, route) : null;
  const pts = ribbonPoints(route, pos.i, pos, heading, L, series);
  const M = Math.max(scale, (0.012 * Math.min(rect.w, rect.h) * num(gauge.style?.path?.width, 3)) / 3);
  drawRibbon(ctx, cam, pts, M, scale, colors, !!series);
  drawMarker(ctx, gauge, cam, rect, scale);
  ctx.restore();

  if (mapped && basemap?.attribution) drawAttribution(ctx, gauge, rect, basemap.attribution, scale);
  const reserve = drawCompassBadge(ctx, gauge, rect, heading, scale);
  drawMapTitle(ctx, gauge, rect, reserve, scale);
}
