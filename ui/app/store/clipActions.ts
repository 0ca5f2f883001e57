// The store's clip and keyframe actions. Each replaces a changed clip by a
// modified copy; ids that no longer exist are ignored.
import { activeClipOf, canSplitAt, findClip, frameOf, splitClip, splittableClips } from './clipEdits';
import { cloneClip, pruneSelection, shiftKeyframes } from './gaugeHelpers';
import { deepClone, newId } from './jsonData';
import type { Channel, Clip, Gauge, Keyframe } from './projectModel';

export interface ClipboardEntry {
  gaugeId: string;
  clip: Clip;
}

export const MAX_REPEAT_COPIES = 1000;

export interface ClipActions {
  setGaugeTimelineEnabled(gaugeId: string, on: boolean): void;
  ensureAllTimelines(): void;
  addClip(gaugeId: string, clip: Clip): void;
  updateClipTiming(clipId: string, start: number, end: number, record?: boolean, base?: Clip): void;
  setClipLabel(clipId: string, text: string): void;
  removeClips(ids: readonly string[]): void;
  splitClipsAt(ids: readonly string[], t: number): void;
  duplicateClips(ids: readonly string[]): void;
  duplicateClipEvery(clipId: string, spacing: number, unit: 'sec' | 'frame', count: number): void;
  copyClips(ids?: readonly string[]): void;
  cutClips(ids?: readonly string[]): void;
  pasteClips(at?: number): void;
  selectClips(ids: readonly string[], toggle?: boolean): void;
  addKeyframe(clipId: string, channelKey: string, kind: Channel['kind'], key: Keyframe): void;
  updateKeyframe(clipId: string, channelKey: string, keyId: string, patch: Partial<Keyframe>, record?: boolean): void;
  removeKeyframe(clipId: string, channelKey: string, keyId: string): void;
  setChannelEnabled(clipId: string, channelKey: string, on: boolean): void;
  removeChannel(clipId: string, channelKey: string): void;
  pasteAtPlayhead(): void;
  selectAllClips(): void;
  nudgeClips(delta: number): void;
}

interface ClipState {
  gauges: Gauge[];
  selectedClipIds: string[];
  selectedId: string | null;
  selectedIds: string[];
  clipboard: unknown;
  currentTime: number;
  duration: number;
  project: { fps: number };
  setGauges(list: Gauge[], record?: boolean, key?: string): void;
}

type Get = () => ClipState;
type Set = (patch: Partial<ClipState>) => void;

const byTime = (a: Keyframe, b: Keyframe) => a.t - b.t;

function replaceClips(gauges: Gauge[], change: (clip: Clip, gauge: Gauge) => Clip | null): Gauge[] | null {
  let changed = false;
  const next = gauges.map((g) => {
    if (!g.timeline) return g;
    let touched = false;
    const clips = g.timeline.clips.map((c) => {
      const out = change(c, g);
      if (out === null || out === c) return c;
      touched = true;
      return out;
    });
    if (!touched) return g;
    changed = true;
    return { ...g, timeline: { ...g.timeline, clips } };
  });
  return changed ? next : null;
}

function appendClips(gauges: Gauge[], additions: Map<string, Clip[]>): Gauge[] {
  return gauges.map((g) => {
    const more = additions.get(g.id);
    if (!more || more.length === 0) return g;
    return { ...g, timeline: { enabled: true, clips: [...(g.timeline?.clips ?? []), ...more] } };
  });
}

const positive = (v: number) => Number.isFinite(v) && v > 0;

export function clipboardEntries(clipboard: unknown): ClipboardEntry[] {
  return Array.isArray(clipboard) ? (clipboard as ClipboardEntry[]) : [];
}

export function createClipActions(get: Get, set: Set, step: (key?: string) => void): ClipActions {
  const frame = () => frameOf(get().project.fps);

  // One undo step, then the new gauges with the selection pruned.
  const commit = (gauges: Gauge[], key?: string, extra: Partial<ClipState> = {}) => {
    step(key);
    const s = get();
    const selection = pruneSelection(gauges, { ...s, ...extra } as ClipState);
    set({ gauges, ...extra, ...selection });
  };

  const editChannels = (clipId: string, key: string | undefined, change: (channels: Record<string, Channel>) => Record<string, Channel> | null) => {
    const found = findClip(get().gauges, clipId);
    if (!found) return;
    const channels = change(found.clip.channels);
    if (!channels) return;
    const gauges = replaceClips(get().gauges, (c) => (c.id === clipId ? { ...c, channels } : null));
    if (gauges) commit(gauges, key);
  };

  const pasteEntries = (entries: ClipboardEntry[], at: number) => {
    const s = get();
    if (entries.length === 0 || s.gauges.length === 0) return;
    const shift = at - Math.min(...entries.map((e) => e.clip.start));
    const fallback = s.gauges.find((g) => g.id === s.selectedId)?.id ?? s.gauges[0].id;
    const additions = new Map<string, Clip[]>();
    const copies: string[] = [];
    for (const e of entries) {
      const target = s.gauges.some((g) => g.id === e.gaugeId) ? e.gaugeId : fallback;
      const start = Math.max(0, e.clip.start + shift);
      const copy = { ...cloneClip(e.clip), start, end: start + (e.clip.end - e.clip.start) };
      additions.set(target, [...(additions.get(target) ?? []), copy]);
      copies.push(copy.id);
    }
    commit(appendClips(s.gauges, additions), undefined, { selectedClipIds: copies });
  };

  const actions: ClipActions = {
    setGaugeTimelineEnabled(gaugeId, on) {
      const s = get();
      const g = s.gauges.find((x) => x.id === gaugeId);
      if (!g) return;
      const clips = g.timeline?.clips ?? [];
      const fresh: Clip[] = on && clips.length === 0
        ? [{ id: newId('clip'), start: 0, end: s.duration > 0 ? s.duration : 10, channels: {} }]
        : clips;
      commit(s.gauges.map((x) => (x.id === gaugeId ? { ...x, timeline: { enabled: on, clips: fresh } } : x)));
    },

    ensureAllTimelines() {
      const s = get();
      if (!(s.duration > 0) || s.gauges.every((g) => g.timeline)) return;
      const gauges = s.gauges.map((g) => g.timeline ? g : {
        ...g, timeline: { enabled: true, clips: [{ id: newId('clip'), start: 0, end: s.duration, channels: {} }] },
      });
      set({ gauges });
    },

    addClip(gaugeId, clip) {
      const s = get();
      if (!s.gauges.some((g) => g.id === gaugeId)) return;
      commit(appendClips(s.gauges, new Map([[gaugeId, [clip]]])), undefined, { selectedClipIds: [clip.id] });
    },

    updateClipTiming(clipId, start, end, record = true, base) {
      const s = get();
      const found = findClip(s.gauges, clipId);
      if (!found || !Number.isFinite(start) || !Number.isFinite(end)) return;
      const from = base ?? found.clip;
      const s0 = Math.max(0, start);
      const e0 = Math.max(s0 + frame(), end);
      const oldLength = from.end - from.start;
      const channels = shiftKeyframes(from.channels, oldLength, e0 - s0 - oldLength);
      const gauges = replaceClips(s.gauges, (c) => (c.id === clipId ? { ...c, start: s0, end: e0, channels } : null));
      if (!gauges) return;
      if (record) commit(gauges, `timing:${clipId}`);
      else set({ gauges });
    },

    setClipLabel(clipId, text) {
      const label = text.trim();
      const gauges = replaceClips(get().gauges, (c) => {
        if (c.id !== clipId) return null;
        const next = { ...c };
        if (label) next.label = label;
        else delete next.label;
        return next;
      });
      if (gauges) commit(gauges, `label:${clipId}`);
    },

    removeClips(ids) {
      const wanted = new Set(ids);
      const s = get();
      let removed = false;
      const gauges = s.gauges.map((g) => {
        if (!g.timeline || !g.timeline.clips.some((c) => wanted.has(c.id))) return g;
        removed = true;
        return { ...g, timeline: { ...g.timeline, clips: g.timeline.clips.filter((c) => !wanted.has(c.id)) } };
      });
      if (removed) commit(gauges, undefined, { selectedClipIds: s.selectedClipIds.filter((id) => !wanted.has(id)) });
    },

    splitClipsAt(ids, t) {
      const wanted = new Set(ids);
      const f = frame();
      const rights: string[] = [];
      const gauges = get().gauges.map((g) => {
        if (!g.timeline || !g.timeline.clips.some((c) => wanted.has(c.id) && canSplitAt(c, t, f))) return g;
        const clips = g.timeline.clips.flatMap((c) => {
          if (!wanted.has(c.id) || !canSplitAt(c, t, f)) return [c];
          const parts = splitClip(c, t - c.start);
          rights.push(parts[1].id);
          return parts;
        });
        return { ...g, timeline: { ...g.timeline, clips } };
      });
      if (rights.length > 0) commit(gauges, undefined, { selectedClipIds: rights });
    },

    duplicateClips(ids) {
      const s = get();
      const wanted = new Set(ids);
      const f = frame();
      const additions = new Map<string, Clip[]>();
      const copies: string[] = [];
      for (const g of s.gauges) {
        for (const c of g.timeline?.clips ?? []) {
          if (!wanted.has(c.id)) continue;
          let start = c.end;
          if (s.duration > 0 && c.end > s.duration - f) {
            if (s.currentTime > s.duration - f) continue;
            start = s.currentTime;
          }
          let end = start + (c.end - c.start);
          if (s.duration > 0) end = Math.min(end, s.duration);
          const copy = { ...cloneClip(c), start, end };
          additions.set(g.id, [...(additions.get(g.id) ?? []), copy]);
          copies.push(copy.id);
        }
      }
      if (copies.length > 0) commit(appendClips(s.gauges, additions), undefined, { selectedClipIds: copies });
    },

    duplicateClipEvery(clipId, spacing, unit, count) {
      const s = get();
      const found = findClip(s.gauges, clipId);
      if (!found) return;
      const gap = unit === 'frame' ? spacing * frame() : spacing;
      if (!positive(gap)) return;
      let n = Math.min(Math.floor(count), MAX_REPEAT_COPIES);
      if (s.duration > 0) n = Math.min(n, Math.floor((s.duration - found.clip.end) / gap + 0.000001));
      if (!(n > 0)) return;
      const c = found.clip;
      const copies = Array.from({ length: n }, (_, i) => {
        const start = c.start + gap * (i + 1);
        return { ...cloneClip(c), start, end: start + (c.end - c.start) };
      });
      commit(appendClips(s.gauges, new Map([[found.gauge.id, copies]])), undefined, { selectedClipIds: copies.map((x) => x.id) });
    },

    copyClips(ids = get().selectedClipIds) {
      const s = get();
      const entries: ClipboardEntry[] = [];
      for (const id of ids) {
        const found = findClip(s.gauges, id);
        if (found) entries.push({ gaugeId: found.gauge.id, clip: deepClone(found.clip) });
      }
      set({ clipboard: entries.length > 0 ? entries : null });
    },

    cutClips(ids = get().selectedClipIds) {
      actions.copyClips(ids);
      actions.removeClips(ids);
    },

    pasteClips(at = get().currentTime) {
      pasteEntries(clipboardEntries(get().clipboard), at);
    },

    selectClips(ids, toggle) {
      const s = get();
      let selectedClipIds: string[];
      if (toggle) {
        const current = new Set(s.selectedClipIds);
        for (const id of ids) {
          if (current.has(id)) current.delete(id);
          else current.add(id);
        }
        selectedClipIds = [...current];
      } else {
        selectedClipIds = [...ids];
      }
      const last = ids.at(-1);
      const owner = last !== undefined ? findClip(s.gauges, last)?.gauge.id : undefined;
      set(owner ? { selectedClipIds, selectedId: owner, selectedIds: [owner] } : { selectedClipIds });
    },

    addKeyframe(clipId, channelKey, kind, key) {
      editChannels(clipId, undefined, (channels) => {
        const channel = channels[channelKey] ?? { kind, enabled: true, keys: [] };
        return { ...channels, [channelKey]: { ...channel, keys: [...channel.keys, key].sort(byTime) } };
      });
    },

    updateKeyframe(clipId, channelKey, keyId, patch, record = true) {
      const found = findClip(get().gauges, clipId);
      const channel = found?.clip.channels[channelKey];
      if (!found || !channel || !channel.keys.some((k) => k.id === keyId)) return;
      const keys = channel.keys.map((k) => (k.id === keyId ? { ...k, ...patch, id: keyId } : k)).sort(byTime);
      const channels = { ...found.clip.channels, [channelKey]: { ...channel, keys } };
      const gauges = replaceClips(get().gauges, (c) => (c.id === clipId ? { ...c, channels } : null));
      if (!gauges) return;
      if (record) commit(gauges, `kf:${keyId}`);
      else set({ gauges });
    },

    removeKeyframe(clipId, channelKey, keyId) {
      editChannels(clipId, undefined, (channels) => {
        const channel = channels[channelKey];
        if (!channel || !channel.keys.some((k) => k.id === keyId)) return null;
        return { ...channels, [channelKey]: { ...channel, keys: channel.keys.filter((k) => k.id !== keyId) } };
      });
    },

    setChannelEnabled(clipId, channelKey, on) {
      editChannels(clipId, undefined, (channels) => {
        const channel = channels[channelKey];
        if (!channel || channel.enabled === on) return null;
        return { ...channels, [channelKey]: { ...channel, enabled: on } };
      });
    },

    removeChannel(clipId, channelKey) {
      editChannels(clipId, undefined, (channels) => {
        if (!channels[channelKey]) return null;
        const next = { ...channels };
        delete next[channelKey];
        return next;
      });
    },

    pasteAtPlayhead() {
      const s = get();
      const entries = clipboardEntries(s.clipboard);
      const only = s.selectedClipIds.length === 1 ? findClip(s.gauges, s.selectedClipIds[0]) : null;
      const sources = new Set(entries.map((e) => e.gaugeId));
      if (only && entries.length > 0 && sources.size === 1 && !sources.has(only.gauge.id)) {
        pasteEntries(entries.map((e) => ({ ...e, gaugeId: only.gauge.id })), s.currentTime);
        return;
      }
      actions.pasteClips(s.currentTime);
    },

    selectAllClips() {
      const ids = get().gauges.flatMap((g) => (g.timeline?.enabled ? g.timeline.clips.map((c) => c.id) : []));
      set({ selectedClipIds: ids });
    },

    nudgeClips(delta) {
      const s = get();
      const wanted = new Set(s.selectedClipIds);
      const moving = s.gauges.flatMap((g) => g.timeline?.clips.filter((c) => wanted.has(c.id)) ?? []);
      if (moving.length === 0 || !Number.isFinite(delta)) return;
      const earliest = Math.min(...moving.map((c) => c.start));
      const d = Math.max(delta, -earliest);
      if (d === 0) return;
      const gauges = replaceClips(s.gauges, (c) => (wanted.has(c.id) ? { ...c, start: c.start + d, end: c.end + d } : null));
      if (gauges) s.setGauges(gauges, true, 'clip-nudge');
    },
  };
  return actions;
}

export { activeClipOf, splittableClips };
