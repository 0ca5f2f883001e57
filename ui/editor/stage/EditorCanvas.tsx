// The stage: a frame of the project's aspect with the video behind the
// overlay canvas, the layers that select, move and resize gauges over it,
// rulers with guides, the grid, the safe zones and the start screens.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { useAppStore } from '../../app/store';
import { loadFontFile } from '../project/fonts';
import { GridOverlay, PickButtons, SafeZones } from './FrameOverlays';
import { type PointerInfo, pressCanvas, pressHandle, pointerMove, release } from './gestures';
import type { Handle } from './geometry/resize';
import { GuideLayer } from './Guides';
import { Rulers } from './Rulers';
import { SelectionLayer } from './SelectionLayer';
import { StageSession } from './stageSession';
import { StageVideo } from './StageVideo';
import { StartScreen } from './StartScreens';
import { LABEL_HOLD_MS } from './stageView';
import { VideoErrorToast } from './VideoErrorToast';
import { RULER_SIZE, stageSize } from './stageSize';
import { usePlaybackClock } from './usePlaybackClock';
import { useRenderLoop } from './useRenderLoop';

const info = (e: React.PointerEvent | PointerEvent): PointerInfo => ({
  clientX: e.clientX, clientY: e.clientY, pointerId: e.pointerId,
  shift: e.shiftKey, toggle: e.ctrlKey || e.metaKey, alt: e.altKey,
});

function useProjectFonts(): void {
  const fontPaths = useAppStore((s) => s.project.fontPaths);
  useEffect(() => {
    for (const path of fontPaths ?? []) loadFontFile(path).catch(() => undefined);
  }, [fontPaths]);
}

// The position label stays up a moment after the primary gauge moves by any
// means, and goes at once when another gauge becomes the primary.
function usePositionLabelHold(session: StageSession): void {
  useEffect(() => useAppStore.subscribe((s, prev) => {
    if (s.selectedId !== prev.selectedId) {
      session.view.setState({ labelUntil: 0 });
      return;
    }
    if (s.gauges === prev.gauges || !s.selectedId) return;
    const now = s.gauges.find((g) => g.id === s.selectedId)?.layout;
    const was = prev.gauges.find((g) => g.id === s.selectedId)?.layout;
    if (now && was && (now.x !== was.x || now.y !== was.y || now.w !== was.w || now.h !== was.h)) {
      session.view.setState({ labelUntil: performance.now() + LABEL_HOLD_MS });
    }
  }), [session]);
}

export function EditorCanvas() {
  const container = useRef<HTMLDivElement>(null);
  const [session] = useState(() => new StageSession());
  const [room, setRoom] = useState({ width: 800, height: 450 });
  const resolution = useAppStore((s) => s.project.resolution);
  const rulers = useAppStore((s) => s.showRulers);
  const grid = useAppStore((s) => s.showGrid);
  const videoPath = useAppStore((s) => s.project.videoPath);
  const missing = useAppStore((s) => s.videoMissing);
  const cursor = useStore(session.view, (v) => v.cursor);
  usePlaybackClock();
  useProjectFonts();
  usePositionLabelHold(session);

  useLayoutEffect(() => {
    const el = container.current;
    if (!el) return;
    const measure = () => setRoom({ width: el.clientWidth, height: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const size = stageSize(room.width, room.height, resolution, rulers);
  useRenderLoop(session, size.width, size.height);

  const onHandle = (h: Handle, e: React.PointerEvent) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    container.current?.setPointerCapture?.(e.pointerId);
    pressHandle(session, h, info(e));
  };

  const offset = rulers ? RULER_SIZE : 0;
  return (
    <div className="stage" ref={container} style={cursor ? { cursor } : undefined}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        const inFrame = session.frame?.contains(e.target as Node);
        if (!inFrame) {
          if ((e.target as HTMLElement).closest('.stage-area') || e.target === container.current) useAppStore.getState().select(null);
          return;
        }
        if ((e.target as HTMLElement).closest('button')) return;
        container.current?.setPointerCapture?.(e.pointerId);
        pressCanvas(session, info(e));
      }}
      onPointerMove={(e) => pointerMove(session, info(e))}
      onPointerUp={() => release(session)}
      onPointerCancel={() => release(session)}
      onLostPointerCapture={() => release(session)}
      onPointerLeave={() => session.view.setState({ hover: null, cursor: '' })}
    >
      {rulers ? <Rulers room={room} frame={size} session={session} /> : null}
      <div className="stage-area" style={{ left: offset, top: offset }}>
        <div className={`stage-frame${videoPath && !missing ? '' : ' is-empty'}`} style={{ width: size.width, height: size.height }}
          ref={(el) => { session.frame = el; }}>
          {videoPath && !missing ? <StageVideo key={`${videoPath}|${missing}`} path={videoPath} /> : null}
          <canvas className="stage-canvas" data-stage-canvas="" ref={(el) => { session.canvas = el; }} />
          {grid ? <GridOverlay /> : null}
          <SafeZones />
          {rulers ? <GuideLayer session={session} /> : null}
          <SelectionLayer session={session} onHandle={onHandle} />
          <PickButtons />
        </div>
      </div>
      <StartScreen />
      <VideoErrorToast />
    </div>
  );
}
