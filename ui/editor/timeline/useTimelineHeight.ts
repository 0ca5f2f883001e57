// The panel's stored height, kept within what the window allows.
import { type PointerEvent as ReactPointerEvent, useCallback, useEffect, useRef, useState } from 'react';
import { readPref, writePref } from '../../app/store';

export const TIMELINE_HEIGHT_KEY = 'tl.timelineEditorH';
export const DEFAULT_TIMELINE_HEIGHT = 256;
export const MIN_TIMELINE_HEIGHT = 140;

export function maxTimelineHeight(windowHeight: number): number {
  return Math.max(MIN_TIMELINE_HEIGHT, windowHeight - 460);
}

export function clampTimelineHeight(h: number, windowHeight: number): number {
  return Math.min(maxTimelineHeight(windowHeight), Math.max(MIN_TIMELINE_HEIGHT, Number.isFinite(h) ? h : DEFAULT_TIMELINE_HEIGHT));
}

function storedHeight(): number {
  const v = Number(readPref(TIMELINE_HEIGHT_KEY));
  return Number.isFinite(v) && v > 0 ? v : DEFAULT_TIMELINE_HEIGHT;
}

export function useTimelineHeight() {
  const [height, setHeight] = useState(() => clampTimelineHeight(storedHeight(), window.innerHeight));
  const current = useRef(height);
  current.current = height;

  useEffect(() => {
    const onResize = () => setHeight((h) => clampTimelineHeight(h, window.innerHeight));
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);

  const onResizeStart = useCallback((e: ReactPointerEvent<HTMLElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    const y0 = e.clientY;
    const h0 = current.current;
    let last = h0;
    const move = (ev: PointerEvent) => {
      last = clampTimelineHeight(h0 + (y0 - ev.clientY), window.innerHeight);
      setHeight(last);
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      writePref(TIMELINE_HEIGHT_KEY, String(Math.round(last)));
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  }, []);

  const onResizeReset = useCallback(() => {
    const h = Math.min(DEFAULT_TIMELINE_HEIGHT, maxTimelineHeight(window.innerHeight));
    setHeight(h);
    writePref(TIMELINE_HEIGHT_KEY, String(h));
  }, []);

  return { height, onResizeStart, onResizeReset };
}
