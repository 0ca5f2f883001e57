// The route of an activity: a small thumbnail for list rows and the detail
// pane's map with the part the clip covers.
import type { Track } from '../../../telemetry/track';
import { decodePolyline } from '../stravaTrack';
import { type LatLon, fitRoute, pathData, thinRoute } from './routeFit';

export function RouteThumb({ polyline, selected }: { polyline?: string; selected: boolean }) {
  const xy = polyline ? fitRoute(thinRoute(decodePolyline(polyline), 60), 96, 40, 5) : null;
  if (!xy) return <span className="strava-thumb is-empty">no GPS</span>;
  return (
    <svg className="strava-thumb" width={96} height={40} viewBox="0 0 96 40" aria-hidden="true">
      <path d={pathData(xy)} fill="none" stroke={selected ? 'var(--accent)' : 'var(--ink-faint)'} strokeWidth={1.5}
        strokeLinejoin="round" strokeLinecap="round" />
    </svg>
  );
}

const MAP_W = 552;
const MAP_H = 200;

interface RoutePoint {
  at: LatLon;
  t: number | null;
}

function routePoints(track: Track | null, polyline?: string): RoutePoint[] {
  if (track) {
    return track.samples.flatMap((s) => (s.lat !== undefined && s.lon !== undefined ? [{ at: [s.lat, s.lon] as const, t: s.t }] : []));
  }
  return polyline ? decodePolyline(polyline).map((at) => ({ at, t: null })) : [];
}

export function RouteMap({ track, polyline, covered }: { track: Track | null; polyline?: string; covered: [number, number] | null }) {
  const points = thinRoute(routePoints(track, polyline), 600);
  const xy = fitRoute(points.map((p) => p.at), MAP_W, MAP_H, 18);
  if (!xy) return <div className="strava-map is-empty">No GPS route on this activity</div>;
  const inside = covered ? xy.filter((_, i) => points[i].t !== null && points[i].t! >= covered[0] && points[i].t! <= covered[1]) : [];
  return (
    <svg className="strava-map" viewBox={`0 0 ${MAP_W} ${MAP_H}`} role="img" aria-label="Route map">
      <path d={pathData(xy)} fill="none" stroke="var(--ink-faint)" strokeWidth={3} strokeLinejoin="round" strokeLinecap="round" />
      {inside.length > 1 ? (
        <path d={pathData(inside)} fill="none" stroke="var(--accent)" strokeWidth={5} strokeLinejoin="round" strokeLinecap="round" />
      ) : null}
      <circle cx={xy[0][0]} cy={xy[0][1]} r={5} fill="var(--ok, #34c759)" />
    </svg>
  );
}
