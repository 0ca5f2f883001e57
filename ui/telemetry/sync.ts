// Matching a recording's clock to a video's clock.

export interface Span {
  start: number;
  dur: number;
  utc?: boolean;
  path?: string;
}

export interface Sync {
  offsetSec: number;
  overlapSec: number;
  tzHours: number;
}

const WHOLE_HOURS = [0, ...Array.from({ length: 14 }, (_, i) => [i + 1, -(i + 1)]).flat()];
export const UTC_OFFSET_HOURS: readonly number[] = [
  ...WHOLE_HOURS,
  -2.5, 3.5, -3.5, 4.5, 5.5, 5.75, 6.5, 8.75, 9.5, -9.5, 10.5, 12.75, 13.75,
];

export function spanOverlap(a: Span, b: Span): number {
  return Math.min(a.start + a.dur, b.start + b.dur) - Math.max(a.start, b.start);
}

function candidate(video: Span, track: Span, hours: number): Sync | null {
  const h = video.start - 3600 * hours;
  const overlapSec = spanOverlap({ start: h, dur: video.dur }, track);
  return overlapSec > 0 ? { offsetSec: track.start - h, overlapSec, tzHours: hours } : null;
}

// The computer's UTC offset in hours at an instant (positive east of Greenwich).
export function localUtcOffsetHours(unixSeconds: number): number {
  return -new Date(unixSeconds * 1000).getTimezoneOffset() / 60;
}

export function matchStartTimes(video: Span, track: Span, tryAllZones = true): Sync | null {
  const atZero = candidate(video, track, 0);
  if (atZero) return atZero;
  if (video.utc) return null;
  const c = localUtcOffsetHours(video.start);
  const shifts = tryAllZones ? [c, ...UTC_OFFSET_HOURS] : [c, c - 1, c + 1];
  let best: Sync | null = null;
  for (const m of shifts) {
    const next = candidate(video, track, m);
    if (next && (!best || next.overlapSec > best.overlapSec)) best = next;
  }
  return best;
}

export function sourceVideoRange(offset: number, stretch: number, duration: number, videoLength: number): [number, number] | null {
  const start = Math.max(0, offset);
  const end = Math.min(videoLength, offset + duration * (stretch || 1));
  return end > start ? [start, end] : null;
}

export function bestVideoForTrack<V extends Span>(track: Span, videos: readonly V[]): { video: V; sync: Sync } | null {
  let best: { video: V; sync: Sync } | null = null;
  for (const video of videos) {
    const sync = matchStartTimes(video, track, false);
    if (!sync) continue;
    if (
      !best ||
      sync.overlapSec > best.sync.overlapSec ||
      (sync.overlapSec === best.sync.overlapSec && sync.offsetSec > best.sync.offsetSec)
    )
      best = { video, sync };
  }
  return best;
}

export function isVideoPath(path: string): boolean {
  return /\.(mp4|mov)$/i.test(path);
}
