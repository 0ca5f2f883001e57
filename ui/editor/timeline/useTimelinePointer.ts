// Presses on the timeline: clip and edge drags (one undo step each), the
// selection box and seek on empty space, scrubbing on the ruler, and the
// double-click that adds a clip.
import { type MouseEvent, type PointerEvent, type RefObject, useCallback, useRef, useState } from 'react';
import { type Clip, type Gauge, frameOf, newClipId, snapToFrame, useAppStore } from '../../app/store';
import { type DragKind, clipsInBox, draggedGauges, otherClipEdges } from './clipDrag';

export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

interface Geometry {
  pps: number;
  extent: number;
  rulerHeight: number;
  laneHeight: number;
}

const modHeld = (e: { shiftKey: boolean; ctrlKey: boolean; metaKey: boolean }) => e.shiftKey || e.ctrlKey || e.metaKey;

function seekLimit(extent: number): number {
  const d = useAppStore.getState().duration;
  return d > 0 ? d : extent;
}

export function useTimelinePointer(content: RefObject<HTMLDivElement | null>, geometry: Geometry) {
  const geo = useRef(geometry);
  geo.current = geometry;
  const [dragging, setDragging] = useState<string | null>(null);
  const [box, setBox] = useState<Box | null>(null);
  const scrubbing = useRef(false);

  const point = (e: { clientX: number; clientY: number }) => {
    const r = content.current?.getBoundingClientRect();
    return { x: e.clientX - (r?.left ?? 0), y: e.clientY - (r?.top ?? 0) - geo.current.rulerHeight };
  };

  const onBlockDown = useCallback((e: PointerEvent<HTMLElement>, clip: Clip, kind: DragKind) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    e.preventDefault();
    (e.currentTarget.closest('.tl-block') as HTMLElement | null)?.focus({ preventScroll: true });
    const s = useAppStore.getState();
    const mod = modHeld(e);
    const wasSelected = s.selectedClipIds.includes(clip.id);
    const groupIds = kind === 'move' && wasSelected ? s.selectedClipIds : [clip.id];
    if (!wasSelected && !mod) s.selectClips([clip.id]);
    const before = s.gauges;
    const group = new Set(groupIds);
    const originals = new Map<string, Clip>();
    for (const g of before) for (const c of g.timeline?.clips ?? []) if (group.has(c.id)) originals.set(c.id, c);
    const { pps, extent } = geo.current;
    const ctx = { playhead: s.currentTime, edges: otherClipEdges(before, group), extent, pps, fps: s.project.fps };
    const x0 = e.clientX;
    let moved = false;
    const move = (ev: globalThis.PointerEvent) => {
      if (!moved && Math.abs(ev.clientX - x0) <= 2) return;
      if (!moved) setDragging(clip.id);
      moved = true;
      useAppStore.setState({ gauges: draggedGauges(before, { kind, pressedId: clip.id, originals }, (ev.clientX - x0) / pps, ctx) });
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', up);
      setDragging(null);
      const st = useAppStore.getState();
      if (moved) {
        const final = st.gauges;
        useAppStore.setState({ gauges: before });
        st.setGauges(final);
      } else if (mod) {
        st.selectClips([clip.id], true);
      } else {
        st.selectClips([clip.id]);
      }
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', up);
  }, [content]);

  const onSpaceDown = useCallback((e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    const target = e.target as HTMLElement;
    if (!target.closest('[data-lane-space]') || target.closest('button,.tl-block')) return;
    const s = useAppStore.getState();
    const mod = modHeld(e);
    if (!mod) s.selectClips([]);
    const p0 = point(e);
    let current: Box = { x0: p0.x, y0: p0.y, x1: p0.x, y1: p0.y };
    const move = (ev: globalThis.PointerEvent) => {
      const p = point(ev);
      current = { ...current, x1: p.x, y1: p.y };
      if (Math.abs(current.x1 - current.x0) > 3 || Math.abs(current.y1 - current.y0) > 3) setBox(current);
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      setBox(null);
      const { pps, extent, laneHeight } = geo.current;
      const st = useAppStore.getState();
      if (Math.abs(current.x1 - current.x0) <= 3 && Math.abs(current.y1 - current.y0) <= 3) {
        const t = snapToFrame(current.x0 / pps, st.project.fps);
        st.setCurrentTime(Math.min(seekLimit(extent), Math.max(0, t)));
        return;
      }
      const ids = clipsInBox(st.gauges, laneHeight, {
        t0: Math.min(current.x0, current.x1) / pps, t1: Math.max(current.x0, current.x1) / pps,
        y0: Math.min(current.y0, current.y1), y1: Math.max(current.y0, current.y1),
      });
      st.selectClips(ids);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  }, [content]);

  const onSpaceDoubleClick = useCallback((e: MouseEvent<HTMLDivElement>, gauges: readonly Gauge[]) => {
    const target = e.target as HTMLElement;
    const lane = target.closest<HTMLElement>('[data-lane-space]');
    if (!lane || target.closest('button,.tl-block')) return;
    const gauge = gauges.find((g) => g.id === lane.dataset.gaugeLane);
    if (!gauge?.timeline?.enabled) return;
    const { pps, extent } = geo.current;
    const s = useAppStore.getState();
    const frame = frameOf(s.project.fps);
    let start = snapToFrame(Math.max(0, point(e).x / pps), s.project.fps);
    const end = Math.min(extent, start + 2);
    if (end - start < frame) start = Math.max(0, end - frame);
    s.addClip(gauge.id, { id: newClipId(), start, end, channels: {} });
  }, [content]);

  const onScrub = useCallback((e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    scrubbing.current = true;
    const seek = (ev: { clientX: number; clientY: number }) => {
      const { pps, extent } = geo.current;
      const st = useAppStore.getState();
      st.setCurrentTime(Math.min(seekLimit(extent), Math.max(0, snapToFrame(point(ev).x / pps, st.project.fps))));
    };
    seek(e);
    const up = () => {
      scrubbing.current = false;
      window.removeEventListener('pointermove', seek);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', seek);
    window.addEventListener('pointerup', up);
  }, [content]);

  return { dragging, box, scrubbing, onBlockDown, onSpaceDown, onSpaceDoubleClick, onScrub };
}
