// The rulers along the top and left of the stage, in frame pixels; pressing
// on one drags out a new guide.
import { useEffect, useRef } from 'react';
import { useAppStore } from '../../app/store';
import { rulerTicks } from './geometry/rulers';
import { dragGuide, setGuides } from './Guides';
import { RULER_SIZE } from './stageSize';
import type { StageSession } from './stageSession';

function Ruler({ side, length, origin, frameLength, pixels, session }: {
  side: 'top' | 'left'; length: number; origin: number; frameLength: number; pixels: number; session: StageSession;
}) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current;
    if (!canvas || length <= 0) return;
    const dpr = Math.min(window.devicePixelRatio || 1, 2);
    const horizontal = side === 'top';
    canvas.width = Math.round((horizontal ? length : RULER_SIZE) * dpr);
    canvas.height = Math.round((horizontal ? RULER_SIZE : length) * dpr);
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = 'rgba(255,255,255,0.06)';
    if (horizontal) ctx.fillRect(origin, 0, frameLength, RULER_SIZE);
    else ctx.fillRect(0, origin, RULER_SIZE, frameLength);
    ctx.font = '8px Inter Variable, Inter, sans-serif';
    for (const t of rulerTicks(length, origin, frameLength / pixels)) {
      const len = t.major ? 7 : 4;
      const at = Math.round(t.at);
      ctx.fillStyle = t.major ? 'rgba(255,255,255,0.35)' : 'rgba(255,255,255,0.18)';
      if (horizontal) ctx.fillRect(at, RULER_SIZE - len, 1, len);
      else ctx.fillRect(RULER_SIZE - len, at, len, 1);
      if (t.label === undefined) continue;
      ctx.fillStyle = 'rgba(255,255,255,0.5)';
      if (horizontal) {
        ctx.fillText(t.label, at + 2, RULER_SIZE - 9);
      } else {
        ctx.save();
        ctx.translate(RULER_SIZE - 9, at - 2);
        ctx.rotate(-Math.PI / 2);
        ctx.fillText(t.label, 0, 0);
        ctx.restore();
      }
    }
  }, [side, length, origin, frameLength, pixels]);
  const style = side === 'top'
    ? { left: RULER_SIZE, top: 0, width: length, height: RULER_SIZE, cursor: 'row-resize' }
    : { left: 0, top: RULER_SIZE, width: RULER_SIZE, height: length, cursor: 'col-resize' };
  return (
    <canvas ref={ref} className={`stage-ruler is-${side}`} style={style} data-ruler={side}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        e.stopPropagation();
        dragGuide(session, side === 'top' ? 'y' : 'x', -1, e);
      }} />
  );
}

export function Rulers({ room, frame, session }: {
  room: { width: number; height: number }; frame: { width: number; height: number }; session: StageSession;
}) {
  const res = useAppStore((s) => s.project.resolution);
  const w = room.width - RULER_SIZE;
  const h = room.height - RULER_SIZE;
  return (
    <>
      <div className="stage-ruler-corner" style={{ width: RULER_SIZE, height: RULER_SIZE }} title="Double-click to clear all guides"
        onDoubleClick={() => setGuides({ x: [], y: [] })} />
      <Ruler side="top" length={w} origin={(w - frame.width) / 2} frameLength={frame.width} pixels={res.width} session={session} />
      <Ruler side="left" length={h} origin={(h - frame.height) / 2} frameLength={frame.height} pixels={res.height} session={session} />
    </>
  );
}
