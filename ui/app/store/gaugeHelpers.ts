// Pure helpers over the store's gauges, clips and sources.
import { defaultUnitToken } from '../../telemetry/units';
import { collaborators } from './collaborators';
import { deepClone, newId } from './jsonData';
import type { Channel, Clip, Gauge, Resolution, Source } from './projectModel';
import { baseName } from '../pathName';

const FULL_CLIP_EPSILON = 1e-9;

export function shiftKeyframes(channels: Record<string, Channel>, oldLength: number, delta: number): Record<string, Channel> {
  if (delta === 0) return channels;
  const from = Math.max(oldLength - 1.5, oldLength / 2);
  const out: Record<string, Channel> = {};
  for (const [name, channel] of Object.entries(channels)) {
    out[name] = {
      ...channel,
      keys: channel.keys.map((k) => (k.t >= from ? { ...k, t: Math.max(0, k.t + delta) } : k)),
    };
  }
  return out;
}

export function retimeFullClips(gauges: Gauge[], oldDuration: number, newDuration: number): Gauge[] {
  if (oldDuration === newDuration) return gauges;
  let changed = false;
  const next = gauges.map((g) => {
    const clips = g.timeline?.clips;
    if (!clips || !g.timeline) return g;
    let touched = false;
    const retimed = clips.map((c) => {
      if (c.start !== 0 || Math.abs(c.end - oldDuration) > FULL_CLIP_EPSILON) return c;
      touched = true;
      return { ...c, end: newDuration, channels: shiftKeyframes(c.channels, c.end - c.start, newDuration - oldDuration) };
    });
    if (!touched) return g;
    changed = true;
    return { ...g, timeline: { ...g.timeline, clips: retimed } };
  });
  return changed ? next : gauges;
}

export function sourcesDuration(sources: readonly Source[]): number {
  let longest = 0;
  for (const s of sources) {
    const span = (s.offsetSec || 0) + (s.track?.duration || 0) * (s.stretch || 1);
    if (span > longest) longest = span;
  }
  return longest;
}

export function sourceLabel(source: Source, index: number): string {
  const name = source.track?.name || baseName(source.filePath || '') || 'Untitled';
  return `T${index + 1} · ${name}`;
}

export interface Selection {
  selectedId: string | null;
  selectedIds: string[];
  selectedClipIds: string[];
}

export function pruneSelection(gauges: readonly Gauge[], selection: Selection): Selection {
  const ids = new Set(gauges.map((g) => g.id));
  const clipIds = new Set(gauges.flatMap((g) => g.timeline?.clips.map((c) => c.id) ?? []));
  const selectedIds = selection.selectedIds.filter((id) => ids.has(id));
  const selectedId =
    selection.selectedId !== null && ids.has(selection.selectedId) ? selection.selectedId : (selectedIds.at(-1) ?? null);
  return { selectedId, selectedIds, selectedClipIds: selection.selectedClipIds.filter((id) => clipIds.has(id)) };
}

export function convertGaugeUnits(gauges: Gauge[], system: string, oldSystem?: string): Gauge[] {
  let changed = false;
  const next = gauges.map((g) => {
    const field = g.value?.field;
    if (typeof field !== 'string') return g;
    const target = defaultUnitToken(field, system);
    const unit = g.value.unit;
    if (unit === target) return g;
    const olds = oldSystem === undefined
      ? [defaultUnitToken(field, 'metric'), defaultUnitToken(field, 'imperial')]
      : [defaultUnitToken(field, oldSystem)];
    if (unit !== undefined && !olds.includes(unit)) return g;
    changed = true;
    return { ...g, value: { ...g.value, unit: target } };
  });
  return changed ? next : gauges;
}

export function assignGaugeSources(gauges: Gauge[], sources: readonly Source[]): Gauge[] {
  const known = new Set(sources.map((s) => s.id));
  let changed = false;
  const next = gauges.map((g) => {
    if (g.sourceId !== undefined && known.has(g.sourceId)) return g;
    const field = g.value?.field;
    const supplier = sources.find((s) =>
      s.track && collaborators.channelAvailable(s.track, field) && (field !== 'time' || typeof s.track.startUnix === 'number'));
    const sourceId = supplier && supplier !== sources[0] ? supplier.id : undefined;
    if (sourceId === g.sourceId) return g;
    changed = true;
    const copy: Gauge = { ...g };
    if (sourceId === undefined) delete copy.sourceId;
    else copy.sourceId = sourceId;
    return copy;
  });
  return changed ? next : gauges;
}

export interface FrameOfGauges {
  width?: number;
  height?: number;
  duration?: number;
  unitSystem?: string;
}

function latestClipEnd(gauges: readonly Gauge[]): number {
  return gauges.reduce((m, g) => Math.max(m, ...(g.timeline?.clips.map((c) => c.end) ?? [0])), 0);
}

const positiveNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;

// A frame that names no unit system may hold either system's defaults, so
// its gauges are converted whenever the project's is not given; a frame
// stored in a profile may be anything, so only what it holds soundly counts.
export function fitGaugesToProject(
  gauges: Gauge[], frame: FrameOfGauges | null | undefined,
  project: { resolution: Resolution; unitSystem: string; duration: number; sources: readonly Source[] },
): Gauge[] {
  const f = frame && typeof frame === 'object' ? frame : {};
  const system = f.unitSystem === 'metric' || f.unitSystem === 'imperial' ? f.unitSystem : undefined;
  let out = gauges;
  if (system !== project.unitSystem) out = convertGaugeUnits(out, project.unitSystem, system);
  if (positiveNumber(f.width) && positiveNumber(f.height)) {
    out = collaborators.relayoutGauges(out, { width: f.width, height: f.height }, project.resolution);
  }
  const from = positiveNumber(f.duration) ? f.duration : latestClipEnd(out);
  const to = project.duration > 0 ? project.duration : 10;
  if (from > 0) out = retimeFullClips(out, from, to);
  return assignGaugeSources(out, project.sources);
}

export function cloneClip(clip: Clip): Clip {
  const copy = deepClone(clip);
  copy.id = newId('clip');
  for (const channel of Object.values(copy.channels)) for (const key of channel.keys) key.id = newId('kf');
  return copy;
}
