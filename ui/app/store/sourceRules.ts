// Rules the store applies when sources change or playback starts, kept as
// plain functions of the state.
import type { Gauge, ProjectSettings, Source } from './projectModel';

// A reloaded track whose clock moved keeps its data where it was on the video.
export function offsetForNewTrack(old: Source, patch: Partial<Source>): number | undefined {
  if (!patch.track || 'offsetSec' in patch) return undefined;
  const a = old.track?.startUnix;
  const b = patch.track.startUnix;
  if (typeof a !== 'number' || typeof b !== 'number' || !Number.isFinite(a) || !Number.isFinite(b) || a === b) return undefined;
  const overlap = Math.min(a + (old.track.duration || 0), b + (patch.track.duration || 0)) - Math.max(a, b);
  if (!(overlap > 0)) return undefined;
  return old.offsetSec + (b - a) * (patch.stretch ?? old.stretch ?? 1);
}

export interface ShiftedProject {
  sources: Source[];
  gauges: Gauge[];
  project: ProjectSettings;
  currentTime: number;
}

// Without a video nothing may start before 0: a source placed earlier moves
// the whole project right. Clips spanning the whole old duration stay put;
// the new duration stretches them afterwards.
export function shiftProjectRight(
  state: { sources: Source[]; gauges: Gauge[]; project: ProjectSettings; currentTime: number; duration: number },
  shift: number,
): ShiftedProject {
  const full = (c: { start: number; end: number }) => c.start === 0 && Math.abs(c.end - state.duration) < 1e-9;
  const gauges = state.gauges.map((g) => {
    if (!g.timeline || g.timeline.clips.length === 0) return g;
    return {
      ...g,
      timeline: {
        ...g.timeline,
        clips: g.timeline.clips.map((c) => (full(c) ? c : { ...c, start: c.start + shift, end: c.end + shift })),
      },
    };
  });
  const project = { ...state.project };
  if (typeof project.inPoint === 'number') project.inPoint += shift;
  if (typeof project.outPoint === 'number') project.outPoint += shift;
  return {
    sources: state.sources.map((s) => ({ ...s, offsetSec: s.offsetSec + shift })),
    gauges,
    project,
    currentTime: state.currentTime + shift,
  };
}

// Where playback starts: at the end (or at a set out point) it restarts from
// the in point, or from 0.
export function playStartTime(t: number, duration: number, project: Pick<ProjectSettings, 'fps' | 'inPoint' | 'outPoint'>): number {
  const frame = 1 / (project.fps > 0 ? project.fps : 30);
  const atEnd = duration - t < frame;
  const atOut = typeof project.outPoint === 'number' && Math.abs(project.outPoint - t) < frame;
  return atEnd || atOut ? (project.inPoint ?? 0) : t;
}
