// Selection outlines with their resize handles or Unlock button, the hover
// outline, the marquee, snap lines, spacing pills and the position label.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { ALT_KEY } from '../../app/controls';
import { type Gauge, useAppStore } from '../../app/store';
import { rotatedBounds } from './geometry/box';
import { HANDLES, type Handle, resizeCursor } from './geometry/resize';
import { rotationOf } from './geometry/box';
import { pct, rotationStyle } from './rotationStyle';
import type { StageSession } from './stageSession';
import { LABEL_HOLD_MS, type SpacingMark } from './stageView';

const RESIZE_TIP = `Drag to resize (Shift: keep proportions · ${ALT_KEY}: no snapping)`;

function Outline({ g, session, single, onHandle }: {
  g: Gauge; session: StageSession; single: boolean; onHandle: (h: Handle, e: React.PointerEvent) => void;
}) {
  const box = useStore(session.view, (v) => v.boxes.get(g.id));
  if (!box) return null;
  const locked = g.layout.locked;
  const deg = rotationOf(g);
  return (
    <div className={`stage-outline${locked ? ' is-locked' : ''}`} style={rotationStyle(g, box)}>
      {single && !locked
        ? HANDLES.map((h) => (
          <span key={h} className={`stage-handle is-${h}`} title={RESIZE_TIP} style={{ cursor: resizeCursor(h, deg) }}
            data-handle={h} onPointerDown={(e) => onHandle(h, e)} />
        ))
        : null}
      {locked ? (
        <button type="button" className="stage-unlock" title="Locked — click to unlock" aria-label="Unlock gauge"
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => useAppStore.getState().patchGaugeDeep(g.id, (c) => { c.layout.locked = false; }, `${g.id}:lock`)}>
          Locked
        </button>
      ) : null}
    </div>
  );
}

function Spacing({ m, frameW, frameH }: { m: SpacingMark; frameW: number; frameH: number }) {
  const length = Math.round((m.to - m.from) * (m.axis === 'x' ? frameW : frameH));
  const style = m.axis === 'x'
    ? { left: pct(m.from), width: pct(m.to - m.from), top: pct(m.at) }
    : { top: pct(m.from), height: pct(m.to - m.from), left: pct(m.at) };
  return (
    <div className={`stage-spacing is-${m.axis}`} style={style}>
      <span className="stage-spacing-pill">{length}px</span>
    </div>
  );
}

function PositionLabel({ session }: { session: StageSession }) {
  const dragging = useStore(session.view, (v) => v.dragging);
  const until = useStore(session.view, (v) => v.labelUntil);
  const g = useAppStore((s) => s.gauges.find((x) => x.id === s.selectedId));
  const res = useAppStore((s) => s.project.resolution);
  const box = useStore(session.view, (v) => (g ? v.boxes.get(g.id) : undefined));
  const [, tick] = useState(0);
  useEffect(() => {
    const left = until - performance.now();
    if (left <= 0) return;
    const timer = setTimeout(() => tick((n) => n + 1), left + 10);
    return () => clearTimeout(timer);
  }, [until]);
  if (!g || !box || (!dragging && performance.now() >= until)) return null;
  const r = rotatedBounds(g, box, res.width, res.height);
  const l = g.layout;
  const text = dragging === 'resize'
    ? `W ${Math.round(l.w * res.width)} · H ${Math.round(l.h * res.height)}`
    : `X ${Math.round(l.x * res.width)} · Y ${Math.round(l.y * res.height)}`;
  const frameH = session.frame?.clientHeight ?? 0;
  const above = r.y * frameH >= 22;
  const right = r.x + r.w / 2 > 0.5;
  const style: React.CSSProperties = { top: above ? `calc(${pct(r.y)} - 20px)` : `calc(${pct(r.y)} + 2px)` };
  if (right) style.right = pct(1 - r.x - r.w);
  else style.left = pct(r.x);
  return <div className="stage-position" style={style}>{text}</div>;
}

export function SelectionLayer({ session, onHandle }: { session: StageSession; onHandle: (h: Handle, e: React.PointerEvent) => void }) {
  const selectedIds = useAppStore((s) => s.selectedIds);
  const gauges = useAppStore((s) => s.gauges);
  const res = useAppStore((s) => s.project.resolution);
  const hover = useStore(session.view, (v) => v.hover);
  const dragging = useStore(session.view, (v) => v.dragging);
  const marquee = useStore(session.view, (v) => v.marquee);
  const lines = useStore(session.view, (v) => v.lines);
  const spacing = useStore(session.view, (v) => v.spacing);
  const byId = new Map(gauges.map((g) => [g.id, g]));
  const hovered = hover && !dragging ? byId.get(hover.id) : undefined;
  return (
    <div className="stage-layer">
      {hovered && hover ? <div className="stage-hover" style={rotationStyle(hovered, hover.box)} /> : null}
      {selectedIds.map((id) => {
        const g = byId.get(id);
        return g ? <Outline key={id} g={g} session={session} single={selectedIds.length === 1} onHandle={onHandle} /> : null;
      })}
      {lines.x.map((x, i) => <div key={`x${i}`} className="stage-snap is-x" style={{ left: pct(x) }} />)}
      {lines.y.map((y, i) => <div key={`y${i}`} className="stage-snap is-y" style={{ top: pct(y) }} />)}
      {spacing.map((m, i) => <Spacing key={i} m={m} frameW={res.width} frameH={res.height} />)}
      {marquee ? <div className="stage-marquee" style={rotationStyle(undefined, marquee)} /> : null}
      <PositionLabel session={session} />
    </div>
  );
}
