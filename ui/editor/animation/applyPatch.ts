// Applies channel patches to many clips at once, as one undo step.
import { type Channel, type Clip, type Gauge, newId, useAppStore } from '../../app/store';
import type { ChannelDef } from '../../gauges/render';
import type { ChannelPatch } from './presets';

export function patchClips(gauges: readonly Gauge[], ids: readonly string[], change: (clip: Clip) => ChannelPatch): Gauge[] | null {
  const wanted = new Set(ids);
  let changed = false;
  const next = gauges.map((g) => {
    if (!g.timeline || !g.timeline.clips.some((c) => wanted.has(c.id))) return g;
    let touched = false;
    const clips = g.timeline.clips.map((c) => {
      if (!wanted.has(c.id)) return c;
      const patch = change(c);
      const entries = Object.entries(patch);
      if (entries.length === 0) return c;
      const channels: Record<string, Channel> = { ...c.channels };
      for (const [key, value] of entries) {
        if (value === null) delete channels[key];
        else channels[key] = value;
      }
      touched = true;
      return { ...c, channels };
    });
    if (!touched) return g;
    changed = true;
    return { ...g, timeline: { ...g.timeline, clips } };
  });
  return changed ? next : null;
}

export function animatedClipIds(gauges: readonly Gauge[]): string[] {
  return gauges.flatMap((g) => (g.timeline?.enabled ? g.timeline.clips.map((c) => c.id) : []));
}

export function applyToClips(ids: readonly string[], change: (clip: Clip) => ChannelPatch): void {
  const s = useAppStore.getState();
  const gauges = patchClips(s.gauges, ids, change);
  if (gauges) s.setGauges(gauges);
}

export function applyToAllClips(change: (clip: Clip) => ChannelPatch): void {
  applyToClips(animatedClipIds(useAppStore.getState().gauges), change);
}

export function newChannelWithKey(def: ChannelDef): Channel {
  const key = def.kind === 'scalar'
    ? { id: newId('kf'), t: 0, v: def.default, ease: 'easeInOut' }
    : { id: newId('kf'), t: 0, color: def.defaultColor || '#ffffff', ease: 'easeInOut' };
  return { kind: def.kind, enabled: true, keys: [key] };
}
