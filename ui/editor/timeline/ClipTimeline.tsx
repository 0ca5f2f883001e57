// The clip timeline: one lane per gauge, clips as blocks on a zoomable time
// axis, with its toolbar and the curves strip of the selected clip.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { readPref, timelineExtent, useAppStore, writePref } from '../../app/store';
import { CurvesStrip } from './CurvesStrip';
import { gaugeName } from './clipText';
import { type LaneHandlers, TimelineLane } from './TimelineLane';
import { TimelineRuler } from './TimelineRuler';
import { TimelineToolbar } from './TimelineToolbar';
import { useTimelineKeys } from './timelineKeys';
import { useTimelineHeight } from './useTimelineHeight';
import { useTimelinePointer } from './useTimelinePointer';
import { useTimelineZoom } from './useTimelineZoom';
import { useSelectionFollowsGauges } from './useSelectionFollowsGauges';

export const CURVES_KEY = 'tl.timelineCurves';

const SIZES = { wide: { header: 148, lane: 36, ruler: 22 }, compact: { header: 96, lane: 52, ruler: 44 } };

function Playhead({ pps, height }: { pps: number; height: number }) {
  const t = useAppStore((s) => s.currentTime);
  return <div className="tl-playhead" style={{ left: t * pps, height }} aria-hidden="true"><span className="tl-playhead-head" /></div>;
}

function useViewportWidth(ref: React.RefObject<HTMLDivElement | null>): number {
  const [width, setWidth] = useState(800);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    setWidth(el.clientWidth || 800);
    const observer = new ResizeObserver(() => setWidth(el.clientWidth || 800));
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

function useAutoScroll(scroller: React.RefObject<HTMLDivElement | null>, pps: number, viewport: number, scrubbing: React.RefObject<boolean>) {
  useEffect(() => {
    const follow = (t: number, playing: boolean) => {
      const el = scroller.current;
      if (!el || scrubbing.current) return;
      const x = t * pps;
      const left = el.scrollLeft;
      if (x >= left && x <= left + viewport - 8) return;
      el.scrollLeft = Math.max(0, playing ? x - 24 : x - viewport / 2);
    };
    return useAppStore.subscribe((s, prev) => {
      if (s.currentTime !== prev.currentTime || s.playing !== prev.playing) follow(s.currentTime, s.playing);
    });
  }, [scroller, pps, viewport, scrubbing]);
}

export function ClipTimeline({ compact = false }: { compact?: boolean }) {
  const size = compact ? SIZES.compact : SIZES.wide;
  const gauges = useAppStore((s) => s.gauges);
  const duration = useAppStore((s) => s.duration);
  const fps = useAppStore((s) => s.project.fps);
  const selected = useAppStore((s) => s.selectedClipIds);
  const { height, onResizeStart, onResizeReset } = useTimelineHeight();
  const [curves, setCurves] = useState(() => readPref(CURVES_KEY) === '1');
  const [tipsOpen, setTipsOpen] = useState(false);
  const tipsRef = useRef(false);
  tipsRef.current = tipsOpen;
  const scroller = useRef<HTMLDivElement>(null);
  const tracks = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const viewport = useViewportWidth(scroller);
  const extent = timelineExtent(gauges, duration);
  const zoom = useTimelineZoom(scroller, viewport, extent);
  const { pps } = zoom;
  const [anchor, setAnchor] = useState(0);
  const lanesHeight = gauges.length * size.lane;
  const pointer = useTimelinePointer(content, { pps, extent, rulerHeight: size.ruler, laneHeight: size.lane });

  useTimelineKeys(useCallback(() => tipsRef.current, []));
  useSelectionFollowsGauges();
  useAutoScroll(scroller, pps, viewport, pointer.scrubbing);

  const onScroll = () => {
    const el = scroller.current;
    if (!el) return;
    if (Math.abs(el.scrollLeft - anchor) > viewport / 2) setAnchor(el.scrollLeft);
    if (tracks.current && tracks.current.scrollTop !== el.scrollTop) tracks.current.scrollTop = el.scrollTop;
  };
  useEffect(() => {
    setAnchor(scroller.current?.scrollLeft ?? 0);
  }, [pps]);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      if (e.ctrlKey || e.metaKey) {
        e.preventDefault();
        const x = e.clientX - el.getBoundingClientRect().left;
        zoom.zoomAbout(Math.exp(-e.deltaY * 0.002), { t: (el.scrollLeft + x) / pps, x });
      } else if (e.altKey) {
        e.preventDefault();
        el.scrollLeft += Math.abs(e.deltaX) > Math.abs(e.deltaY) ? e.deltaX : e.deltaY;
      }
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, [zoom, pps]);

  const fromPx = anchor - viewport;
  const toPx = anchor + 2 * viewport;
  const handlers = useMemo<LaneHandlers>(() => ({ onBlockDown: pointer.onBlockDown }), [pointer.onBlockDown]);
  const onCurves = () => {
    writePref(CURVES_KEY, curves ? '0' : '1');
    setCurves(!curves);
  };
  const box = pointer.box;
  const showCurves = curves && selected.length === 1;

  return (
    <section className={`tl-timeline${compact ? ' is-compact' : ''}`} style={{ height }} aria-label="Animation timeline">
      <div
        className="tl-resize" title="Drag to resize the timeline · double-click to reset"
        onPointerDown={onResizeStart} onDoubleClick={onResizeReset}
      />
      <TimelineToolbar zoom={zoom.controls} curves={curves} onCurves={onCurves} tipsOpen={tipsOpen} setTipsOpen={setTipsOpen} compact={compact} />
      <div className="tl-body">
        <div
          className="tl-tracks" ref={tracks} style={{ width: size.header }}
          onScroll={() => {
            if (scroller.current && tracks.current && scroller.current.scrollTop !== tracks.current.scrollTop) {
              scroller.current.scrollTop = tracks.current.scrollTop;
            }
          }}
        >
          <div className="tl-tracks-head" style={{ height: size.ruler }}>Tracks</div>
          {gauges.length === 0 ? <div className="tl-empty-note">No gauges yet.</div> : null}
          {gauges.map((g) => {
            const on = !!g.timeline?.enabled;
            const name = gaugeName(g);
            return (
              <div key={g.id} className={`tl-track${on ? '' : ' is-dim'}`} style={{ height: size.lane }}>
                <span className="tl-track-name" title={name}>{name}</span>
                <button
                  type="button" role="switch" aria-checked={on} className={`tl-toggle${on ? ' is-on' : ''}`}
                  aria-label={`Animate ${name}`} title="Animate this gauge (off = always visible)"
                  onClick={() => useAppStore.getState().setGaugeTimelineEnabled(g.id, !on)}
                >
                  <span className="tl-toggle-knob" />
                </button>
              </div>
            );
          })}
        </div>
        <div className="tl-scroll" ref={scroller} onScroll={onScroll}>
          <div
            className="tl-content" ref={content} style={{ width: zoom.content, height: size.ruler + lanesHeight }}
            onPointerDown={pointer.onSpaceDown} onDoubleClick={(e) => pointer.onSpaceDoubleClick(e, gauges)}
          >
            <TimelineRuler pps={pps} fromPx={fromPx} toPx={toPx} extent={extent} width={zoom.content} height={size.ruler} onScrub={pointer.onScrub} />
            <div className="tl-lanes" style={{ top: size.ruler, height: lanesHeight }}>
              {gauges.map((g, i) => (
                <TimelineLane
                  key={g.id} gauge={g} top={i * size.lane} height={size.lane} pps={pps} fromPx={fromPx} toPx={toPx}
                  selected={selected} dragging={pointer.dragging} fps={fps} handlers={handlers}
                />
              ))}
              {box ? (
                <div
                  className="tl-box"
                  style={{
                    left: Math.min(box.x0, box.x1), top: Math.min(box.y0, box.y1),
                    width: Math.abs(box.x1 - box.x0), height: Math.abs(box.y1 - box.y0),
                  }}
                />
              ) : null}
            </div>
            <Playhead pps={pps} height={size.ruler + lanesHeight} />
          </div>
        </div>
      </div>
      {showCurves ? <CurvesStrip clipId={selected[0]} /> : null}
    </section>
  );
}
