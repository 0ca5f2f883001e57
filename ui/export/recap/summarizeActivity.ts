// What the recap keeps of one activity file: totals and a thinned route.
import { computeChannelSeries, gapThreshold } from '../../telemetry/series';
import type { Track } from '../../telemetry/track';
import { RECAP_MOVING_SPEED, RECAP_ROUTE_POINTS } from './recapConstants';
import type { ActivitySummary } from './recapTypes';
import { routePoints } from '../../gauges/renderers/maps/routeGeo';

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const round4 = (v: number) => Math.round(v * 10_000) / 10_000;

function movingTimeOf(track: Track): number {
  const samples = track.samples;
  const threshold = gapThreshold(samples);
  const gap = Number.isFinite(threshold) ? threshold : 30;
  let moving = 0;
  let hasSpeed = false;
  for (let i = 1; i < samples.length; i++) {
    const a = samples[i - 1];
    const b = samples[i];
    const dt = b.t - a.t;
    if (!(dt > 0)) continue;
    let speed: number | null = null;
    if (finite(b.speed)) speed = b.speed;
    else if (finite(a.distance) && finite(b.distance)) speed = (b.distance - a.distance) / dt;
    if (speed === null) continue;
    hasSpeed = true;
    if (dt <= gap && speed >= RECAP_MOVING_SPEED) moving += dt;
  }
  if (!hasSpeed) return Math.max(0, finite(track.duration) ? track.duration : 0);
  return moving;
}

function thinnedRoute(track: Track): number[] {
  const outline = routePoints(track);
  if (!outline) return [];
  let n = 0;
  for (const v of outline.valid) n += v;
  const step = Math.max(1, Math.ceil(n / RECAP_ROUTE_POINTS));
  const route: number[] = [];
  let seen = 0;
  for (let i = 0; i < outline.valid.length; i++) {
    if (!outline.valid[i]) continue;
    if (seen % step === 0) route.push(round4(outline.points[i * 2]), round4(outline.points[i * 2 + 1]));
    seen++;
  }
  return route;
}

export function summarizeActivity(track: Track): ActivitySummary {
  let distance = 0;
  for (const s of track.samples) if (finite(s.distance) && s.distance > distance) distance = s.distance;
  const movingTime = movingTimeOf(track);
  let elevGain = 0;
  if (track.samples.length > 0) {
    const series = computeChannelSeries(track, 'elevGain');
    const last = series[series.length - 1];
    if (Number.isFinite(last)) elevGain = last;
  }
  const summary: ActivitySummary = {
    name: track.name,
    distance,
    movingTime,
    elevGain,
    avgSpeed: movingTime > 0 ? distance / movingTime : 0,
    route: thinnedRoute(track),
  };
  if (finite(track.startUnix)) summary.startUnix = track.startUnix;
  return summary;
}
