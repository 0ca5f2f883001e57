// When the gauge selection changes to gauges whose clips are not all
// represented in the clip selection, the clips at the playhead are selected.
import { useEffect } from 'react';
import { type AppState, activeClipOf, findClip, useAppStore } from '../../app/store';

export function followingClipSelection(s: Pick<AppState, 'gauges' | 'selectedIds' | 'selectedId' | 'selectedClipIds' | 'currentTime'>): string[] | null {
  const owners = new Set(s.selectedClipIds.map((id) => findClip(s.gauges, id)?.gauge.id));
  if (s.selectedIds.every((id) => owners.has(id))) return null;
  const order = [...s.selectedIds.filter((id) => id !== s.selectedId), ...(s.selectedId && s.selectedIds.includes(s.selectedId) ? [s.selectedId] : [])];
  const ids: string[] = [];
  for (const id of order) {
    const clip = activeClipOf(s.gauges.find((g) => g.id === id), s.currentTime);
    if (clip) ids.push(clip.id);
  }
  return ids;
}

export function useSelectionFollowsGauges(): void {
  useEffect(() => useAppStore.subscribe((s, prev) => {
    if (s.selectedIds === prev.selectedIds) return;
    const next = followingClipSelection(s);
    if (next) useAppStore.setState({ selectedClipIds: next });
  }), []);
}
