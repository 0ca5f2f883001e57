// Zoom and horizontal scroll of the timeline, keeping one time fixed on
// screen across each zoom change.
import { type RefObject, useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useAppStore } from '../../app/store';
import {
  clampZoom, contentWidth, pxPerSecond, scrollKeeping, sliderOfZoom, zoomLimits, zoomOfSlider,
} from './timeScale';
import type { ZoomControls } from './TimelineToolbar';

export interface TimelineZoom {
  pps: number;
  content: number;
  controls: ZoomControls;
  zoomAbout(factor: number, anchor?: { t: number; x: number }): void;
}

export function useTimelineZoom(scroller: RefObject<HTMLDivElement | null>, viewport: number, extent: number): TimelineZoom {
  const [z, setZ] = useState(1);
  const pending = useRef<number | null>(null);
  const limits = useMemo(() => zoomLimits(viewport, extent), [viewport, extent]);
  const zoom = clampZoom(z, limits);
  const pps = pxPerSecond(limits, zoom);
  const content = contentWidth(viewport, extent, pps);

  useLayoutEffect(() => {
    if (pending.current !== null && scroller.current) {
      scroller.current.scrollLeft = pending.current;
      pending.current = null;
    }
  });

  const setZoom = useCallback((next: number, anchor?: { t: number; x: number }) => {
    const el = scroller.current;
    const nz = clampZoom(next, limits);
    const scroll = el?.scrollLeft ?? 0;
    let a = anchor;
    if (!a) {
      const t = useAppStore.getState().currentTime;
      const px = t * pps - scroll;
      a = px >= 0 && px <= viewport ? { t, x: px } : { t: (scroll + viewport / 2) / pps, x: viewport / 2 };
    }
    const nextPps = pxPerSecond(limits, nz);
    pending.current = scrollKeeping(a.t, a.x, nextPps, viewport, contentWidth(viewport, extent, nextPps));
    setZ(nz);
  }, [limits, pps, viewport, extent, scroller]);

  const controls: ZoomControls = {
    z: zoom,
    maxZoom: limits.maxZoom,
    slider: sliderOfZoom(zoom, limits),
    zoomBy: (factor) => setZoom(zoom * factor),
    setSlider: (value) => setZoom(zoomOfSlider(value, limits)),
    fit: () => setZoom(1),
  };
  return { pps, content, controls, zoomAbout: (factor, anchor) => setZoom(zoom * factor, anchor) };
}
