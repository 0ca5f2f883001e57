import { registerSlice, sliceOf } from './series';
import type { Source, Track } from './track';
import { valueAt } from './valueAt';

const subTracks = new WeakMap<Track, Track>();

// A track limited to [from, to], keeping one sample either side so values at
// the edges still interpolate. Shares the parent's series.
export function trackInTimeRange(track: Track, from: number, to: number): Track {
  const samples = track.samples;
  const last = samples.length - 1;
  let before = 0;
  while (before < samples.length && samples[before].t < from) before++;
  const lo = Math.max(0, before - 1);
  let atOrBelow = -1;
  for (let i = last; i >= 0; i--) {
    if (samples[i].t <= to) {
      atOrBelow = i;
      break;
    }
  }
  const hi = Math.min(last, atOrBelow + 1);
  if (hi - lo < 1 || (lo === 0 && hi === last)) return track;
  const length = hi - lo + 1;
  const previous = subTracks.get(track);
  if (previous) {
    const slice = sliceOf(previous);
    const parentSlice = sliceOf(track);
    const offset = parentSlice ? parentSlice.lo : 0;
    if (slice && slice.lo === offset + lo && slice.length === length) return previous;
  }
  const sub: Track = { ...track, samples: samples.slice(lo, hi + 1), sampleCount: length };
  delete sub.bounds;
  registerSlice(sub, track, lo, length);
  subTracks.set(track, sub);
  return sub;
}

interface SourceCut {
  key: string;
  track: Track;
}
const sourceCuts = new WeakMap<Source, SourceCut>();

export function sourceTrackInRange(source: Source, inPoint?: number | null, outPoint?: number | null): Track {
  const hasIn = typeof inPoint === 'number';
  const hasOut = typeof outPoint === 'number';
  if (!hasIn && !hasOut) return source.track;
  const stretch = source.stretch || 1;
  const key = `${inPoint}|${outPoint}|${source.offsetSec}|${source.stretch}`;
  const previous = sourceCuts.get(source);
  if (previous && previous.key === key && previous.track && sliceParent(previous.track) === source.track) return previous.track;
  const from = hasIn ? (inPoint - source.offsetSec) / stretch : -Infinity;
  const to = hasOut ? (outPoint - source.offsetSec) / stretch : Infinity;
  const track = trackInTimeRange(source.track, from, to);
  sourceCuts.set(source, { key, track });
  return track;
}

function sliceParent(track: Track): Track {
  return sliceOf(track)?.parent ?? track;
}

export interface SourceView {
  track: Track;
  toTrackTime(videoTime: number): number;
  value(field: string, videoTime: number, smoothing?: number, interpolate?: boolean): number | null;
}

export const sourceViewCache = new WeakMap<Source, SourceView>();

export function sourceView(source: Source): SourceView {
  const cached = sourceViewCache.get(source);
  if (cached && cached.track === source.track) return cached;
  const track = source.track;
  const view: SourceView = {
    track,
    toTrackTime: (videoTime) => (videoTime - source.offsetSec) / (source.stretch || 1),
    value: (field, videoTime, smoothing = 0, interpolate = true) =>
      valueAt(track, field, view.toTrackTime(videoTime), smoothing, interpolate),
  };
  sourceViewCache.set(source, view);
  return view;
}
