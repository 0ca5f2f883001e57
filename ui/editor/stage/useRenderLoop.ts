// The stage's animation-frame loop: redraws the overlay when something that
// shows changed (and every 15th idle frame anyway), then refreshes the
// selection boxes.
import { useEffect } from 'react';
import { drawOverlay } from '../../gauges/render';
import { tileGeneration } from '../../maps/tileLoader';
import { imagesLoadedCount } from '../../gauges';
import { type StageSession, store } from './stageSession';

export const FORCED_REDRAW_EVERY = 15;
export const MAX_BACKING_SCALE = 2;
const TIMING_NAME = 'stage-frame';
const TIMING_KEEP = 600;

export function backingSize(css: number, dpr: number): number {
  return Math.round(css * Math.min(dpr || 1, MAX_BACKING_SCALE));
}

export function useRenderLoop(session: StageSession, cssWidth: number, cssHeight: number): void {
  useEffect(() => {
    let raf = 0;
    let lastKey = '';
    let last: { gauges: unknown; sources: unknown; selectedIds: unknown } = { gauges: null, sources: null, selectedIds: null };
    let idle = 0;
    const tick = () => {
      raf = requestAnimationFrame(tick);
      const s = store.getState();
      const canvas = session.canvas;
      if (s.exporting.active || !canvas) return;
      const dpr = typeof window !== 'undefined' ? window.devicePixelRatio : 1;
      const W = backingSize(cssWidth, dpr);
      const H = backingSize(cssHeight, dpr);
      const p = s.project;
      const key = [s.currentTime, W, H, p.unitSystem, p.inPoint, p.outPoint, s.duration, tileGeneration(), imagesLoadedCount()].join('|');
      const changed = s.gauges !== last.gauges || s.selectedIds !== last.selectedIds;
      if (key === lastKey && !changed && s.sources === last.sources && !session.drag) {
        idle += 1;
        if (idle % FORCED_REDRAW_EVERY !== 0) return;
      } else idle = 0;
      const t0 = performance.now();
      lastKey = key;
      last = { gauges: s.gauges, sources: s.sources, selectedIds: s.selectedIds };
      if (canvas.width !== W) canvas.width = W;
      if (canvas.height !== H) canvas.height = H;
      session.W = W;
      session.H = H;
      const ctx = canvas.getContext('2d');
      if (!ctx) return;
      const env = session.envAt(s, s.currentTime, W, H);
      drawOverlay(ctx, s.gauges, env);
      const d = session.drag;
      const boxes = session.selection.refresh({
        gauges: s.gauges, selectedIds: s.selectedIds, selectedId: s.selectedId, playing: s.playing,
        dragging: !!d, changed, move: d && d.mode === 'move' ? { before: d.before, ink: d.ink } : null,
      }, env);
      if (boxes) session.view.setState({ boxes });
      performance.measure(TIMING_NAME, { start: t0 });
      if (performance.getEntriesByName(TIMING_NAME).length > TIMING_KEEP) performance.clearMeasures(TIMING_NAME);
    };
    raf = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(raf);
  }, [session, cssWidth, cssHeight]);
}
