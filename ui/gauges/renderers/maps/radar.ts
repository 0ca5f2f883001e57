// A heading-up radar of the road ahead and behind within a few hundred
// metres, with range rings, north, the finish flag and the range.
import type { Gauge } from '../../../app/store/projectModel';
import type { Ctx2D } from '../../draw/context';
import { fillPaint } from '../../draw/shapes';
import { drawStyledText, fitTextSize, textWidth } from '../../draw/text';
import { roundRectPath } from '../../draw/shapes';
import { channelSeries } from '../../../telemetry/series';
import type { Track } from '../../../telemetry/track';
import { sampleIndexAt } from '../../../telemetry/valueAt';
import { gaugeRect } from '../../render/gaugeValue';
import type { RenderEnv } from '../../render/renderEnv';
import { labelFont, labelSize, num, titleText, valueFont } from '../common';
import { pathColor } from '../graphs/pathColors';
import { boundedLookahead } from '../lookahead';
import { hasPosition, headingAt, positionAt } from './routeGeo';
import { drawRoutePolyline } from './routePolyline';
import { ROUTE_CASING, routeColorSeries, routeColors, routeLineWidth, routeTrackColor } from './routeStyle';

export const RADAR_WALK_LIMIT = 3_000;
const M_PER_DEG = 111_320;
const smoothstep = (x: number) => x * x * (3 - 2 * x);

// The mean speed in km/h over ±8 s, from at most about 64 samples.
export function radarMeanSpeed(track: Track, t: number): number | null {
  const samples = track.samples;
  const speed = channelSeries(track, 'speed');
  const a = sampleIndexAt(samples, t - 8);
  const b = sampleIndexAt(samples, t + 8);
  const step = Math.max(1, Math.ceil((b - a + 1) / 64));
  let sum = 0;
  let n = 0;
  for (let i = a; i <= b; i += step) {
    if (!Number.isNaN(speed[i])) {
      sum += speed[i];
      n++;
    }
  }
  return n > 0 ? (sum / n) * 3.6 : null;
}

export function radarRange(lookaheadM: unknown, kmh: number | null): number {
  const own = boundedLookahead(lookaheadM);
  if (own !== null) return own;
  const v = kmh ?? 0;
  return 400 + 400 * smoothstep(Math.max(0, Math.min(1, (v - 20) / 10)));
}

export function radarRangeText(d: number, imperial: boolean): string {
  if (imperial) return d < 482.8 ? `${Math.round((d * 3.28084) / 50) * 50} ft` : `${(d / 1609.344).toFixed(2)} mi`;
  return d >= 1000 ? `${(d / 1000).toFixed(1)} km` : `${Math.round(d / 10) * 10} m`;
}

interface Walked {
  xs: number[];
  ys: number[];
  frac: number[];
}

// Walks from sample i in one direction: at most RADAR_WALK_LIMIT samples
// (positioned or not) and until 3 D metres of route, so a long stop cannot
// make every frame walk the whole track.
function walk(
  track: Track, from: number, dir: 1 | -1, start: { e: number; n: number }, D: number,
  project: (lat: number, lon: number) => [number, number], minGap: number, colors: Float64Array | null,
): Walked {
  const samples = track.samples;
  const out: Walked = { xs: [], ys: [], frac: [] };
  const [x0, y0] = project(start.n, start.e);
  out.xs.push(x0);
  out.ys.push(y0);
  out.frac.push(colors ? colors[Math.max(0, Math.min(samples.length - 1, from))] : NaN);
  let walked = 0;
  let prevLat = start.n;
  let prevLon = start.e;
  let lx = x0;
  let ly = y0;
  const cosLat = Math.cos((start.n * Math.PI) / 180);
  for (let k = 0, i = from; k < RADAR_WALK_LIMIT && i >= 0 && i < samples.length; k++, i += dir) {
    const s = samples[i];
    if (!hasPosition(s)) continue;
    walked += Math.hypot((s.lat! - prevLat) * M_PER_DEG, (s.lon! - prevLon) * M_PER_DEG * cosLat);
    prevLat = s.lat!;
    prevLon = s.lon!;
    const [x, y] = project(s.lat!, s.lon!);
    if (Math.abs(x - lx) + Math.abs(y - ly) >= minGap) {
      out.xs.push(x);
      out.ys.push(y);
      out.frac.push(colors ? colors[i] : NaN);
      lx = x;
      ly = y;
    }
    if (walked >= 3 * D) break;
  }
  return out;
}

function drawFlag(ctx: Ctx2D, x: number, y: number, size: number): void {
  const poleH = 1.6 * size;
  const fw = 1.2 * size;
  const fh = 0.8 * size;
  ctx.save();
  ctx.strokeStyle = 'rgba(255,255,255,0.9)';
  ctx.lineWidth = Math.max(1, 0.12 * size);
  ctx.beginPath();
  ctx.moveTo(x, y);
  ctx.lineTo(x, y - poleH);
  ctx.stroke();
  const top = y - poleH;
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(x, top, fw, fh);
  ctx.fillStyle = '#111318';
  for (let c = 0; c < 3; c++) for (let r = 0; r < 2; r++) if ((c + r) % 2 === 0) ctx.fillRect(x + (c * fw) / 3, top + (r * fh) / 2, fw / 3, fh / 2);
  ctx.strokeStyle = 'rgba(0,0,0,0.6)';
  ctx.lineWidth = Math.max(0.5, 0.06 * size);
  ctx.strokeRect(x, top, fw, fh);
  ctx.restore();
}

export interface RadarGeometry {
  cx: number;
  cy: number;
  rho: number;
  strip: number;
}

export function radarGeometry(gauge: Gauge, rect: { x: number; y: number; w: number; h: number }, scale: number): RadarGeometry {
  const titleSize = Math.max(9 * scale, labelSize(gauge) * Math.min(rect.w, rect.h) * 0.32);
  const strip = titleText(gauge) ? 1.8 * titleSize : 0;
  const m = Math.min(rect.w, rect.h - strip);
  const rho = Math.max(0, m / 2 - 0.06 * m);
  return { cx: rect.x + rect.w / 2, cy: rect.y + (rect.h - strip) / 2, rho, strip };
}

export function drawPathRadar(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const rect = gaugeRect(gauge, env);
  if (!(rect.w > 0 && rect.h > 0)) return;
  const scale = env.px;
  const { cx, cy, rho, strip } = radarGeometry(gauge, rect, scale);
  const title = titleText(gauge);
  if (title) {
    const font = labelFont(gauge);
    const size = Math.max(9 * scale, labelSize(gauge) * Math.min(rect.w, rect.h) * 0.32);
    const s = fitTextSize(ctx, title, font, size, 0.92 * rect.w);
    drawStyledText(ctx, title, rect.x + rect.w / 2, rect.y + rect.h - strip / 2, font, s, { align: 'center', baseline: 'middle', maxWidth: 0.92 * rect.w });
  }
  const disc = () => {
    ctx.beginPath();
    ctx.arc(cx, cy, rho, 0, Math.PI * 2);
  };
  const background = gauge.style?.background;
  disc();
  ctx.fillStyle = background ? fillPaint(ctx, background, cx - rho, cy - rho, 2 * rho, 2 * rho) : 'rgba(10,12,16,0.55)';
  ctx.fill();
  const track = gauge.style?.bar?.track;
  ctx.save();
  ctx.globalAlpha *= 0.55;
  ctx.fillStyle = track?.type === 'solid' && typeof track.color === 'string' ? track.color : 'rgba(255,255,255,0.18)';
  ctx.fill();
  ctx.restore();
  const border = gauge.style?.border;
  const ring = () => {
    disc();
    ctx.strokeStyle = border?.color ?? 'rgba(255,255,255,0.22)';
    ctx.lineWidth = 1.5 * scale;
    ctx.stroke();
  };
  ring();

  const view = env.viewFor(gauge);
  const route = env.routeFor(gauge);
  const tt = view ? view.toTrackTime(env.t) : NaN;
  const pos = view && route ? positionAt(route.samples, tt) : null;
  if (!view || !route || !pos) {
    drawStyledText(ctx, '--', cx, cy, labelFont(gauge), Math.max(9 * scale, 0.2 * rho), { align: 'center', baseline: 'middle' });
    return;
  }
  const h = headingAt(route, pos.i, pos.f, num(gauge.value?.smoothing, 0)) ?? 0;
  const D = radarRange(gauge.value?.lookaheadM, radarMeanSpeed(route, tt));
  const G = 0.86 * rho;
  const cosLat = Math.cos((pos.lat * Math.PI) / 180);
  const sinH = Math.sin(h);
  const cosH = Math.cos(h);
  const project = (lat: number, lon: number): [number, number] => {
    let dLon = lon - pos.lon;
    if (dLon > 180) dLon -= 360;
    if (dLon < -180) dLon += 360;
    const e = dLon * M_PER_DEG * cosLat;
    const n = (lat - pos.lat) * M_PER_DEG;
    const fwd = e * sinH + n * cosH;
    const right = e * cosH - n * sinH;
    return [cx + (right * G) / D, cy - (fwd * G) / D];
  };
  const colors = routeColors(gauge);
  const series = colors.useRamp ? routeColorSeries(gauge, route) : null;
  const start = { e: pos.lon, n: pos.lat };
  const minGap = 1.5 * scale;
  const ahead = walk(route, pos.i + 1, 1, start, D, project, minGap, series);
  const behind = walk(route, pos.i, -1, start, D, project, minGap, series);
  const lw = routeLineWidth(gauge, rect, scale);

  ctx.save();
  disc();
  ctx.clip();
  ctx.strokeStyle = 'rgba(255,255,255,0.25)';
  ctx.lineWidth = scale;
  for (const r of [G / 2, G]) {
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, Math.PI * 2);
    ctx.stroke();
  }
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  ctx.lineWidth = 1.8 * lw;
  for (const p of [behind, ahead]) drawRoutePolyline(ctx, p.xs, p.ys, p.xs.length, null, ROUTE_CASING, null, null);
  ctx.lineWidth = lw;
  drawRoutePolyline(ctx, behind.xs, behind.ys, behind.xs.length, null, routeTrackColor(gauge), null, null);
  drawRoutePolyline(ctx, ahead.xs, ahead.ys, ahead.xs.length, null, colors.solid, series ? ahead.frac : null, series ? colors.ramp : null);
  ctx.restore();

  // The finish: the last recorded position, pulled onto the rim when out of range.
  for (let i = route.samples.length - 1; i >= 0; i--) {
    const s = route.samples[i];
    if (!hasPosition(s)) continue;
    let [fx, fy] = project(s.lat!, s.lon!);
    const d = Math.hypot(fx - cx, fy - cy);
    if (d > 0.9 * rho) {
      fx = cx + ((fx - cx) * 0.9 * rho) / d;
      fy = cy + ((fy - cy) * 0.9 * rho) / d;
    }
    drawFlag(ctx, fx, fy, 0.075 * rho);
    break;
  }

  const imperial = env.unitSystem === 'imperial';
  const text = radarRangeText(D, imperial);
  const font = { ...labelFont(gauge), letterSpacing: 0 };
  const size = Math.max(8 * scale, 0.085 * rho);
  const tw = textWidth(ctx, text, font, size);
  const pillH = 1.5 * size;
  const py = cy + G;
  roundRectPath(ctx, cx - tw / 2 - 0.5 * size, py - pillH / 2, tw + size, pillH, pillH / 2);
  ctx.fillStyle = 'rgba(0,0,0,0.4)';
  ctx.fill();
  drawStyledText(ctx, text, cx, py, font, size, { align: 'center', baseline: 'middle' });

  // North in the heading-up view lies at −h from straight up.
  const color = pathColor(gauge);
  const nx = -Math.sin(h);
  const ny = -Math.cos(h);
  ctx.save();
  ctx.strokeStyle = color;
  ctx.lineWidth = 2.25 * scale;
  ctx.beginPath();
  ctx.moveTo(cx + nx * 0.9 * rho, cy + ny * 0.9 * rho);
  ctx.lineTo(cx + nx * rho, cy + ny * rho);
  ctx.stroke();
  ctx.restore();
  const nSize = Math.max(8 * scale, 0.11 * rho);
  drawStyledText(ctx, 'N', cx + nx * (0.9 * rho - 0.6 * nSize), cy + ny * (0.9 * rho - 0.6 * nSize), { ...labelFont(gauge), color, letterSpacing: 0 }, nSize, {
    align: 'center', baseline: 'middle',
  });
  ring();

  const m = 0.09 * rho;
  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, 1.8 * m, 0, Math.PI * 2);
  ctx.fillStyle = 'rgba(255,255,255,0.25)';
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(cx, cy - 1.2 * m);
  ctx.lineTo(cx - 0.9 * m, cy + 0.9 * m);
  ctx.lineTo(cx, cy + 0.45 * m);
  ctx.lineTo(cx + 0.9 * m, cy + 0.9 * m);
  ctx.closePath();
  ctx.fillStyle = valueFont(gauge).color;
  ctx.fill();
  ctx.strokeStyle = 'rgba(0,0,0,0.6)';
  ctx.lineWidth = scale;
  ctx.lineJoin = 'round';
  ctx.stroke();
  ctx.restore();
}
