// Intro, outro and loop presets: ordinary keyframes written into a clip's
// opacity, scale, position and rotation channels, and read back from them.
import { type Channel, type Clip, type Keyframe, newId } from '../../app/store';

export const MIN_TRANSITION_SEC = 0.05;
export const MAX_TRANSITION_SEC = 1.5;
export const SPIN_TURN_SEC = 1.5;
export const MAX_SPIN_TURNS = 8;
export const SLIDE_OFFSET = 0.3;
export const TIME_EPS = 0.0001;
export const PRESET_CHANNELS = ['opacity', 'scaleX', 'scaleY', 'posX', 'posY'] as const;
export const DEFAULT_BEZIER: [number, number, number, number] = [0.42, 0, 0.58, 1];
const THROB_SCALE = 1.12;
const PULSE_DIP = 0.4;

export type IntroKind = 'none' | 'fade' | 'pop' | 'slide';
export type OutroKind = 'none' | 'fade' | 'slide';
export type LoopKind = 'none' | 'pulse' | 'throb' | 'spin';
export type Direction = 'left' | 'right' | 'top' | 'bottom';
// A channel key mapped to its new channel, or to null to remove it.
export type ChannelPatch = Record<string, Channel | null>;

export function makeKeyframe(t: number, v: number, ease = 'easeInOut'): Keyframe {
  return { id: newId('kf'), t, v, ease };
}

export function transitionDuration(length: number): number {
  return Math.max(MIN_TRANSITION_SEC, Math.min(length, 0.4 * length, MAX_TRANSITION_SEC));
}

const clipLength = (clip: Clip) => Math.max(0.0001, clip.end - clip.start);
const byTime = (a: Keyframe, b: Keyframe) => a.t - b.t;

function slideChannel(dir: Direction): { key: 'posX' | 'posY'; offset: number } {
  const key = dir === 'left' || dir === 'right' ? 'posX' : 'posY';
  return { key, offset: dir === 'left' || dir === 'top' ? -SLIDE_OFFSET : SLIDE_OFFSET };
}

export function mergePresetKeys(
  channels: Record<string, Channel>, t0: number, t1: number, added: Record<string, Keyframe[]>,
): ChannelPatch {
  const patch: ChannelPatch = {};
  const names = new Set<string>([...PRESET_CHANNELS, ...Object.keys(added)]);
  for (const name of names) {
    const existing = channels[name];
    if (existing && existing.kind !== 'scalar') continue;
    const kept = (existing?.keys ?? []).filter((k) => k.t < t0 - TIME_EPS || k.t > t1 + TIME_EPS);
    const keys = [...kept, ...(added[name] ?? [])].sort(byTime);
    if (keys.length === 0) {
      if (existing) patch[name] = null;
      continue;
    }
    patch[name] = { kind: 'scalar', enabled: existing ? existing.enabled : true, keys };
  }
  return patch;
}

export function enterPreset(clip: Clip, kind: IntroKind, direction: Direction = 'left'): ChannelPatch {
  const d = transitionDuration(clipLength(clip));
  const added: Record<string, Keyframe[]> = {};
  if (kind !== 'none') added.opacity = [makeKeyframe(0, 0, 'easeOut'), makeKeyframe(d, 1)];
  if (kind === 'pop') {
    added.scaleX = [makeKeyframe(0, 0.6, 'easeOut'), makeKeyframe(d, 1)];
    added.scaleY = [makeKeyframe(0, 0.6, 'easeOut'), makeKeyframe(d, 1)];
  }
  if (kind === 'slide') {
    const { key, offset } = slideChannel(direction);
    added[key] = [makeKeyframe(0, offset, 'easeOut'), makeKeyframe(d, 0)];
  }
  return mergePresetKeys(clip.channels, 0, d, added);
}

export function exitPreset(clip: Clip, kind: OutroKind, direction: Direction = 'right'): ChannelPatch {
  const L = clipLength(clip);
  const s = Math.max(0, L - transitionDuration(L));
  const added: Record<string, Keyframe[]> = {};
  if (kind !== 'none') added.opacity = [makeKeyframe(s, 1, 'easeIn'), makeKeyframe(L, 0)];
  if (kind === 'slide') {
    const { key, offset } = slideChannel(direction);
    added[key] = [makeKeyframe(s, 0, 'easeIn'), makeKeyframe(L, offset)];
  }
  return mergePresetKeys(clip.channels, s, L, added);
}

function keyAt(channel: Channel | undefined, t: number): Keyframe | undefined {
  if (!channel || channel.kind !== 'scalar') return undefined;
  return channel.keys.find((k) => Math.abs(k.t - t) <= 0.001 && typeof k.v === 'number');
}

export interface Transition<K> {
  kind: K;
  dir?: Direction;
}

function detectAt(clip: Clip, t: number, withPop: boolean): Transition<IntroKind> {
  const x = keyAt(clip.channels.posX, t);
  if (x && x.v !== 0) return { kind: 'slide', dir: (x.v as number) < 0 ? 'left' : 'right' };
  const y = keyAt(clip.channels.posY, t);
  if (y && y.v !== 0) return { kind: 'slide', dir: (y.v as number) < 0 ? 'top' : 'bottom' };
  const sx = keyAt(clip.channels.scaleX, t);
  if (withPop && sx && (sx.v as number) < 1) return { kind: 'pop' };
  const opacity = clip.channels.opacity;
  const o = keyAt(opacity, t);
  if (o && o.v === 0 && opacity.keys.length > 1) return { kind: 'fade' };
  return { kind: 'none' };
}

export function detectIntro(clip: Clip): Transition<IntroKind> {
  return detectAt(clip, 0, true);
}

export function detectOutro(clip: Clip): Transition<OutroKind> {
  return detectAt(clip, clipLength(clip), false) as Transition<OutroKind>;
}

export function detectLoop(clip: Clip): LoopKind {
  const rotation = clip.channels.rotation;
  if (rotation && rotation.keys.length >= 2) {
    const last = [...rotation.keys].sort(byTime).at(-1)!;
    if ((last.v ?? 0) >= 360) return 'spin';
  }
  if (clip.channels.scaleX?.keys.some((k) => k.v === THROB_SCALE)) return 'throb';
  if (clip.channels.opacity?.keys.some((k) => k.v === PULSE_DIP)) return 'pulse';
  return 'none';
}

const loopChannels = (kind: LoopKind): string[] =>
  kind === 'pulse' ? ['opacity'] : kind === 'throb' ? ['scaleX', 'scaleY'] : [];

export function loopPreset(clip: Clip, kind: LoopKind): ChannelPatch {
  const current = detectLoop(clip);
  const patch: ChannelPatch = {};
  if (current === 'spin') patch.rotation = null;
  const L = clipLength(clip);
  const d = transitionDuration(L);
  const hasIntro = detectIntro(clip).kind !== 'none';
  const hasOutro = detectOutro(clip).kind !== 'none';
  const m = hasIntro ? d : 0;
  const e = hasOutro ? Math.max(m, L - d) : L;
  const kept = (k: Keyframe) =>
    (hasIntro ? k.t <= m + TIME_EPS : k.t < m - TIME_EPS) || (hasOutro ? k.t >= e - TIME_EPS : k.t > e + TIME_EPS);

  const written = loopChannels(kind);
  for (const name of new Set([...loopChannels(current), ...written])) {
    const existing = clip.channels[name];
    if (existing && existing.kind !== 'scalar') continue;
    const keys = (existing?.keys ?? []).filter(kept);
    if (written.includes(name)) {
      const n = Math.min(MAX_SPIN_TURNS, Math.max(1, Math.round((e - m) / SPIN_TURN_SEC)));
      const p = Math.min(e - m, n * SPIN_TURN_SEC) / n;
      const high = 1;
      const low = kind === 'pulse' ? PULSE_DIP : THROB_SCALE;
      const fresh: Keyframe[] = [];
      for (let i = 0; i < n; i++) fresh.push(makeKeyframe(m + i * p, high), makeKeyframe(m + (i + 0.5) * p, low));
      fresh.push(makeKeyframe(m + n * p, high));
      for (const k of fresh) if (!keys.some((o) => Math.abs(o.t - k.t) < 0.001)) keys.push(k);
      patch[name] = { kind: 'scalar', enabled: true, keys: keys.sort(byTime) };
    } else if (keys.length === 0) {
      if (existing) patch[name] = null;
    } else {
      patch[name] = { kind: 'scalar', enabled: existing ? existing.enabled : true, keys };
    }
  }
  if (kind === 'spin') {
    patch.rotation = {
      kind: 'scalar', enabled: true,
      keys: [makeKeyframe(0, 0, 'linear'), makeKeyframe(L, 360 * Math.max(1, L / SPIN_TURN_SEC), 'linear')],
    };
  }
  return patch;
}

export function clearAllChannels(clip: Clip): ChannelPatch {
  return Object.fromEntries(Object.keys(clip.channels).map((k) => [k, null]));
}

const capitalised = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

export function animationSummary(clip: Clip): string {
  const parts: string[] = [];
  const intro = detectIntro(clip).kind;
  if (intro !== 'none') parts.push(`${capitalised(intro)} in`);
  const outro = detectOutro(clip).kind;
  if (outro !== 'none') parts.push(`${capitalised(outro)} out`);
  const loop = detectLoop(clip);
  if (loop !== 'none') parts.push(capitalised(loop));
  if (parts.length === 0) {
    const n = Object.keys(clip.channels).length;
    if (n > 0) parts.push(`${n} channel${n > 1 ? 's' : ''}`);
  }
  return parts.join(' · ');
}

export function introValue(t: Transition<string>): string {
  return t.kind === 'slide' ? `slide:${t.dir}` : t.kind;
}

export function parsePick(value: string): { kind: string; dir?: Direction } {
  const [kind, dir] = value.split(':');
  return dir ? { kind, dir: dir as Direction } : { kind };
}
