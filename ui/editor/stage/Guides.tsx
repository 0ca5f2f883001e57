// Guides: lines dragged out of the rulers, moved along the frame, removed by
// dragging them out or double-clicking; every change is one project edit.
import { useStore } from 'zustand';
import { useAppStore } from '../../app/store';
import { type GuideAxis, dropGuide, snapGuide } from './geometry/guides';
import { pct } from './rotationStyle';
import type { StageSession } from './stageSession';

const store = useAppStore;

function guidesOf() {
  const g = store.getState().project.guides;
  return { x: g?.x ?? [], y: g?.y ?? [] };
}

export function setGuides(guides: { x: number[]; y: number[] }): void {
  store.getState().setProject({ guides });
}

export function removeGuide(axis: GuideAxis, index: number): void {
  setGuides(dropGuide(guidesOf(), axis, index, 0, false).guides);
}

// Runs a guide drag on window listeners until the button is released.
export function dragGuide(session: StageSession, axis: GuideAxis, index: number, startEvent: { clientX: number; clientY: number }): void {
  const at = (e: { clientX: number; clientY: number }) => {
    const f = session.toFrame(e.clientX, e.clientY);
    const raw = axis === 'x' ? f.x : f.y;
    const inside = raw >= 0 && raw <= 1;
    const others = guidesOf()[axis].filter((_, i) => i !== index);
    const pos = inside ? snapGuide(raw, others, store.getState().showGrid) : Math.min(1, Math.max(0, raw));
    return { pos, inside };
  };
  const show = (e: { clientX: number; clientY: number }) => {
    const { pos, inside } = at(e);
    session.view.setState({ guide: { axis, index, pos, inside } });
  };
  show(startEvent);
  const move = (e: PointerEvent) => show(e);
  const up = (e: PointerEvent) => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    window.removeEventListener('pointercancel', cancel);
    session.view.setState({ guide: null });
    const { pos, inside } = at(e);
    const result = dropGuide(guidesOf(), axis, index, pos, inside);
    if (result.changed) setGuides(result.guides);
  };
  const cancel = () => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    window.removeEventListener('pointercancel', cancel);
    session.view.setState({ guide: null });
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', up);
  window.addEventListener('pointercancel', cancel);
}

export function GuideLayer({ session }: { session: StageSession }) {
  const guides = useAppStore((s) => s.project.guides);
  const res = useAppStore((s) => s.project.resolution);
  const preview = useStore(session.view, (v) => v.guide);
  const line = (axis: GuideAxis, pos: number, i: number) => {
    if (preview && preview.axis === axis && preview.index === i) return null;
    return (
      <div key={`${axis}${i}`} className={`stage-guide is-${axis}`} style={axis === 'x' ? { left: pct(pos) } : { top: pct(pos) }}
        data-guide={`${axis}${i}`}
        onPointerDown={(e) => {
          if (e.button !== 0) return;
          e.stopPropagation();
          e.preventDefault();
          dragGuide(session, axis, i, e);
        }}
        onDoubleClick={() => removeGuide(axis, i)} />
    );
  };
  const removing = preview && preview.index >= 0 && !preview.inside;
  return (
    <div className="stage-guides">
      {(guides?.x ?? []).map((p, i) => line('x', p, i))}
      {(guides?.y ?? []).map((p, i) => line('y', p, i))}
      {preview ? (
        <div className={`stage-guide-preview is-${preview.axis}${removing ? ' is-removing' : ''}`}
          style={preview.axis === 'x' ? { left: pct(preview.pos) } : { top: pct(preview.pos) }}>
          <span className="stage-guide-label">
            {removing ? 'Release to delete' : `${Math.round(preview.pos * (preview.axis === 'x' ? res.width : res.height))} px`}
          </span>
        </div>
      ) : null}
    </div>
  );
}
