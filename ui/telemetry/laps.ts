import type { Gate, Lap, Source, Track } from './track';

export function lapAt(track: Track, t: number): Lap | null {
  const laps = track.laps ?? [];
  for (const lap of laps) if (lap.startT <= t && t < lap.endT) return lap;
  const last = laps[laps.length - 1];
  return last && t === last.endT ? last : null;
}

export interface LapState {
  current: Lap | null;
  lapTime: number | null;
  completed: Lap[];
  last: Lap | null;
  best: Lap | null;
}

// Laps shorter than half the median complete lap (partial laps) never count as best.
export function lapStateAt(track: Track, t: number): LapState {
  const laps = track.laps ?? [];
  const current = lapAt(track, t);
  const completed = laps.filter((l) => l.isComplete && l.endT <= t);
  let last: Lap | null = null;
  for (const lap of completed) if (!last || lap.endT > last.endT) last = lap;
  const durations = laps
    .filter((l) => l.isComplete)
    .map((l) => l.duration)
    .sort((a, b) => a - b);
  const median = durations.length ? durations[Math.floor(durations.length / 2)] : 0;
  let best: Lap | null = null;
  for (const lap of completed) {
    if (lap.duration < median / 2) continue;
    if (!best || lap.duration < best.duration) best = lap;
  }
  return { current, lapTime: current ? t - current.startT : null, completed, last, best };
}

export function lapLabel(lap: Lap | null | undefined): string {
  if (!lap) return 'LAP -';
  if (lap.isComplete) return `LAP ${lap.index}`;
  return lap.index === 0 ? 'OUT LAP' : 'IN LAP';
}

export function trackToVideoTime(source: Pick<Source, 'offsetSec' | 'stretch'>, t: number): number {
  return t * (source.stretch || 1) + source.offsetSec;
}

export function lapVideoRange(
  lap: Lap,
  source: Pick<Source, 'offsetSec' | 'stretch'>,
  videoDuration: number,
  margin = 0,
): { inSec: number; outSec: number } | null {
  const inT = trackToVideoTime(source, lap.startT);
  const outT = trackToVideoTime(source, lap.endT);
  if (inT < -1e-6 || outT > videoDuration + 1e-6 || outT <= inT) return null;
  return { inSec: Math.max(0, inT - margin), outSec: Math.min(videoDuration, outT + margin) };
}

export interface LapExportJob {
  lapIndex: number;
  inSec: number;
  outSec: number;
  filePrefix: string;
}

export function lapExportJobs(
  source: Source,
  which: 'best' | 'all' | string,
  videoDuration: number,
  margin: number,
  prefix: string,
): { jobs: LapExportJob[]; skipped: number[] } {
  const track = source.track;
  const complete = (track.laps ?? []).filter((l) => l.isComplete);
  const chosen = which === 'best' ? complete.filter((l) => l.index === track.bestLap) : complete;
  const base = prefix.replace(/[_\-\s]+$/, '') || 'overlay';
  const jobs: LapExportJob[] = [];
  const skipped: number[] = [];
  for (const lap of chosen) {
    const range = lapVideoRange(lap, source, videoDuration, margin);
    if (range) jobs.push({ lapIndex: lap.index, ...range, filePrefix: `${base}_lap${lap.index}_` });
    else skipped.push(lap.index);
  }
  return { jobs, skipped };
}

export const METERS_PER_DEGREE = 111_320;
const RAD = Math.PI / 180;

const hasPosition = (s: { lat?: number; lon?: number }) => Number.isFinite(s.lat) && Number.isFinite(s.lon);

// A start/finish line across the track at time t, perpendicular to travel.
export function gateAtTime(track: Track, t: number, halfWidth = 10): Gate | null {
  const samples = track.samples;
  if (!samples.length || t < samples[0].t || t > samples[samples.length - 1].t) return null;
  let i = samples.findIndex((s) => s.t >= t);
  while (i >= 0 && i < samples.length && !hasPosition(samples[i])) i++;
  if (i < 0 || i >= samples.length) return null;
  const here = samples[i];
  const lat = here.lat!;
  const lon = here.lon!;
  let heading = Number.isFinite(here.heading) ? here.heading! : NaN;
  if (Number.isNaN(heading)) {
    for (let k = i + 1; k < samples.length; k++) {
      const s = samples[k];
      if (!hasPosition(s)) continue;
      const north = (s.lat! - lat) * METERS_PER_DEGREE;
      const east = (s.lon! - lon) * METERS_PER_DEGREE * Math.cos(lat * RAD);
      if (Math.hypot(north, east) >= 5) {
        heading = Math.atan2(east, north) / RAD;
        break;
      }
    }
  }
  if (Number.isNaN(heading)) return null;
  const angle = (heading + 90) * RAD;
  const dLat = (Math.cos(angle) * halfWidth) / METERS_PER_DEGREE;
  const dLon = (Math.sin(angle) * halfWidth) / (METERS_PER_DEGREE * Math.cos(lat * RAD));
  return { a: { lat: lat + dLat, lon: lon + dLon }, b: { lat: lat - dLat, lon: lon - dLon } };
}

const isPoint = (p: unknown): boolean =>
  !!p && typeof p === 'object' && Number.isFinite((p as { lat?: unknown }).lat) && Number.isFinite((p as { lon?: unknown }).lon);

export function isValidGate(value: unknown): value is Gate {
  return !!value && typeof value === 'object' && isPoint((value as Gate).a) && isPoint((value as Gate).b);
}
