// Pure rules of clip editing: frames, cutting a clip in two, and which clips
// a split at the playhead acts on.
import { activeClipAt } from '../../gauges/keyframes/clips';
import { colorAt, scalarAt, sortedKeys } from '../../gauges/keyframes/keys';
import { cloneClip } from './gaugeHelpers';
import { newId } from './jsonData';
import type { Channel, Clip, Gauge, Keyframe } from './projectModel';

export function fpsOf(fps: number | undefined): number {
  return typeof fps === 'number' && Number.isFinite(fps) && fps > 0 ? fps : 30;
}

export function frameOf(fps: number | undefined): number {
  return 1 / fpsOf(fps);
}

export function snapToFrame(t: number, fps: number | undefined): number {
  const rate = fpsOf(fps);
  return Math.round(t * rate) / rate;
}

export function timelineExtent(gauges: readonly Gauge[], duration: number): number {
  let extent = duration > 0 ? duration : 10;
  for (const g of gauges) for (const c of g.timeline?.clips ?? []) if (c.end > extent) extent = c.end;
  return extent;
}

// Clips added from the timeline's own add actions carry a whole UUID.
export function newClipId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return `clip_${crypto.randomUUID()}`;
  let tail = '';
  for (let i = 0; i < 8; i++) tail += Math.floor(Math.random() * 36).toString(36);
  return `clip_${tail}`;
}

export interface FoundClip {
  gauge: Gauge;
  clip: Clip;
  index: number;
}

export function findClip(gauges: readonly Gauge[], clipId: string): FoundClip | null {
  for (const gauge of gauges) {
    const clips = gauge.timeline?.clips;
    if (!clips) continue;
    const index = clips.findIndex((c) => c.id === clipId);
    if (index >= 0) return { gauge, clip: clips[index], index };
  }
  return null;
}

// The clip showing at the time, else the gauge's first one.
export function activeClipOf(gauge: Gauge | undefined, t: number): Clip | null {
  if (!gauge?.timeline || gauge.timeline.clips.length === 0) return null;
  const active = activeClipAt({ ...gauge.timeline, enabled: true }, t);
  return active?.clip ?? gauge.timeline.clips[0];
}

function keyValueAt(channel: Channel, keys: readonly Keyframe[], c: number): Pick<Keyframe, 'v' | 'color'> {
  return channel.kind === 'scalar' ? { v: scalarAt(keys, c) } : { color: colorAt(keys, c) };
}

export function splitClip(clip: Clip, c: number): [Clip, Clip] {
  const left: Clip = { ...clip, end: clip.start + c, channels: {} };
  const right: Clip = { ...cloneClip({ ...clip, channels: {} }), start: clip.start + c, end: clip.end };
  for (const [name, channel] of Object.entries(clip.channels)) {
    const keys = sortedKeys(channel.keys);
    const l = keys.filter((k) => k.t <= c).map((k) => ({ ...k }));
    const r = keys.filter((k) => k.t >= c).map((k) => ({ ...k, id: newId('kf'), t: k.t - c }));
    if (keys.length > 0) {
      const before = [...keys].reverse().find((k) => k.t <= c);
      const ease = before?.ease ?? 'linear';
      const value = keyValueAt(channel, keys, c);
      if (!l.some((k) => k.t === c)) l.push({ id: newId('kf'), t: c, ease, ...value });
      if (!r.some((k) => k.t === 0)) r.unshift({ id: newId('kf'), t: 0, ease, ...value });
    }
    left.channels[name] = { ...channel, keys: l };
    right.channels[name] = { ...channel, keys: r };
  }
  return [left, right];
}

export function canSplitAt(clip: Clip, t: number, frame: number): boolean {
  return clip.start + frame <= t + 1e-9 && t <= clip.end - frame + 1e-9;
}

export interface SplitState {
  gauges: readonly Gauge[];
  selectedClipIds: readonly string[];
  selectedId: string | null;
  currentTime: number;
  project: { fps: number };
}

export function splittableClips(s: SplitState): string[] {
  const frame = frameOf(s.project.fps);
  const t = s.currentTime;
  const selected = new Set(s.selectedClipIds);
  const chosen: string[] = [];
  for (const g of s.gauges) {
    for (const c of g.timeline?.clips ?? []) if (selected.has(c.id) && canSplitAt(c, t, frame)) chosen.push(c.id);
  }
  if (chosen.length > 0) return chosen;
  const primary = s.gauges.find((g) => g.id === s.selectedId);
  const clip = activeClipOf(primary, t);
  return clip && canSplitAt(clip, t, frame) ? [clip.id] : [];
}
