// Several gauges selected: align, distribute, lock, hide or delete them together.
import {
  AlignCenterHorizontal, AlignCenterVertical, AlignEndHorizontal, AlignEndVertical, AlignHorizontalSpaceAround,
  AlignStartHorizontal, AlignStartVertical, AlignVerticalSpaceAround,
} from 'lucide-react';
import { IconButton, Section } from '../../app/controls';
import { useAppStore } from '../../app/store';
import { gaugeKindDef } from '../../gauges';
import { makeRenderEnv } from '../../gauges/render';
import { InkCache } from '../stage/inkBounds';
import { rotatedBounds } from '../stage/geometry/box';
import { type ArrangeAction, arrangeGauges } from './logic/arrange';

const store = useAppStore;
const measurer = new InkCache();

// Bounds measured at the project's full resolution at the current time.
export function arrange(action: ArrangeAction): void {
  const s = store.getState();
  const { width: W, height: H } = s.project.resolution;
  const env = makeRenderEnv({
    W, H, t: s.currentTime, unitSystem: s.project.unitSystem, duration: s.duration, inPoint: s.project.inPoint,
    outPoint: s.project.outPoint, sources: s.sources, editing: true,
  });
  const next = arrangeGauges(s.gauges, s.selectedIds, (g) => rotatedBounds(g, measurer.current(g, env), W, H), action);
  if (next) s.setGauges(next, true);
}

const ALIGN: { edge: Extract<ArrangeAction, { align: unknown }>['align']; label: string; icon: React.ReactNode }[] = [
  { edge: 'left', label: 'Align left edges', icon: <AlignStartVertical size={14} aria-hidden="true" /> },
  { edge: 'hcenter', label: 'Align horizontal centers', icon: <AlignCenterVertical size={14} aria-hidden="true" /> },
  { edge: 'right', label: 'Align right edges', icon: <AlignEndVertical size={14} aria-hidden="true" /> },
  { edge: 'top', label: 'Align top edges', icon: <AlignStartHorizontal size={14} aria-hidden="true" /> },
  { edge: 'vmiddle', label: 'Align vertical middles', icon: <AlignCenterHorizontal size={14} aria-hidden="true" /> },
  { edge: 'bottom', label: 'Align bottom edges', icon: <AlignEndHorizontal size={14} aria-hidden="true" /> },
];

export function MultiSelectionPanel() {
  const ids = useAppStore((s) => s.selectedIds);
  const gauges = useAppStore((s) => s.gauges);
  const chosen = gauges.filter((g) => ids.includes(g.id));
  const allLocked = chosen.every((g) => g.layout.locked);
  const allHidden = chosen.every((g) => !g.visible);
  const anyLocked = chosen.some((g) => g.layout.locked);
  const setAll = (change: (g: (typeof chosen)[number]) => (typeof chosen)[number]) => {
    const wanted = new Set(ids);
    store.getState().setGauges(store.getState().gauges.map((g) => (wanted.has(g.id) ? change(g) : g)), true);
  };
  return (
    <div className="insp">
      <header className="insp-header">
        <div className="insp-title-text">{`${chosen.length} gauges selected`}</div>
        <div className="insp-subtitle">{chosen.map((g) => g.title || gaugeKindDef(g.kind).label).join(', ')}</div>
      </header>
      <Section title="Arrange">
        <div className="insp-row-label">Align</div>
        <div className="insp-buttons">
          {ALIGN.map((a) => <IconButton key={a.edge} label={a.label} onClick={() => arrange({ align: a.edge })}>{a.icon}</IconButton>)}
        </div>
        <div className="insp-row-label" title="Equal spacing — needs 3 or more gauges">Distribute</div>
        <div className="insp-buttons">
          <button type="button" className="tl-btn" disabled={chosen.length < 3} title="Equal spacing — needs 3 or more gauges" onClick={() => arrange({ distribute: 'x' })}>
            <AlignHorizontalSpaceAround size={14} aria-hidden="true" /> Horizontal
          </button>
          <button type="button" className="tl-btn" disabled={chosen.length < 3} title="Equal spacing — needs 3 or more gauges" onClick={() => arrange({ distribute: 'y' })}>
            <AlignVerticalSpaceAround size={14} aria-hidden="true" /> Vertical
          </button>
        </div>
        {anyLocked ? <p className="insp-hint">Locked gauges stay in place.</p> : null}
      </Section>
      <Section title="Selection">
        <div className="insp-buttons">
          <button type="button" className="tl-btn" onClick={() => setAll((g) => ({ ...g, layout: { ...g.layout, locked: !allLocked } }))}>
            {allLocked ? 'Unlock all' : 'Lock all'}
          </button>
          <button type="button" className="tl-btn" onClick={() => setAll((g) => ({ ...g, visible: allHidden }))}>
            {allHidden ? 'Show all' : 'Hide all'}
          </button>
          <button type="button" className="tl-btn is-danger" onClick={() => {
            const wanted = new Set(ids);
            store.getState().setGauges(store.getState().gauges.filter((g) => !wanted.has(g.id)), true);
          }}>{` Delete ${chosen.length}`}</button>
        </div>
      </Section>
    </div>
  );
}
