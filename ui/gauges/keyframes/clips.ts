// The clip of a timeline shown at a time, and the values of its channels.
import type { Clip, Timeline } from '../../app/store/projectModel';
import { colorAt, scalarAt } from './keys';

export const ACTIVE_CLIP_EPSILON = 0.000001;

export interface ActiveClip {
  clip: Clip;
  localT: number;
}

export function activeClipAt(timeline: Timeline | null | undefined, t: number, rangeEnd?: number | null): ActiveClip | null {
  if (!timeline || !timeline.enabled || !Array.isArray(timeline.clips) || timeline.clips.length === 0) return null;
  const eps = ACTIVE_CLIP_EPSILON;
  let found: Clip | null = null;
  for (const clip of timeline.clips) {
    if (clip.start - eps <= t && t < clip.end - eps && (!found || clip.start >= found.start)) found = clip;
  }
  // The very end of the video still shows a clip that ends exactly there.
  if (!found && (rangeEnd === undefined || rangeEnd === null || t >= rangeEnd - eps)) {
    for (const clip of timeline.clips) {
      if (Math.abs(t - clip.end) <= eps && clip.end > clip.start && (!found || clip.start >= found.start)) found = clip;
    }
  }
  return found ? { clip: found, localT: t - found.start } : null;
}

export interface ClipValues {
  scalars: Record<string, number>;
  colors: Record<string, string>;
}

export function clipValuesAt(clip: Clip, localT: number): ClipValues {
  const scalars: Record<string, number> = {};
  const colors: Record<string, string> = {};
  const channels = clip?.channels;
  if (channels) {
    for (const key in channels) {
      if (!Object.prototype.hasOwnProperty.call(channels, key)) continue;
      const channel = channels[key];
      if (!channel || !channel.enabled || !Array.isArray(channel.keys) || channel.keys.length === 0) continue;
      if (channel.kind === 'scalar') scalars[key] = scalarAt(channel.keys, localT);
      else colors[key] = colorAt(channel.keys, localT);
    }
  }
  return { scalars, colors };
}

// A gauge whose timeline is on but has no clip at this time is not on screen.
export function hiddenByTimeline(gauge: { timeline?: Timeline | null }, t: number, rangeEnd?: number | null): boolean {
  return !!gauge.timeline?.enabled && activeClipAt(gauge.timeline, t, rangeEnd) === null;
}
