import { Clock, Database, Library, SlidersHorizontal, SquareMousePointer } from 'lucide-react';
import type { ReactNode } from 'react';
import { MOD_KEY } from '../focus/typingTarget';
import { type PanelId, useAppStore } from '../store';
import { PANELS } from './panels';

const ICONS: Record<PanelId, ReactNode> = {
  data: <Database size={16} aria-hidden="true" />,
  gauges: <Library size={16} aria-hidden="true" />,
  timeline: <Clock size={16} aria-hidden="true" />,
  project: <SlidersHorizontal size={16} aria-hidden="true" />,
};

export type Overlay = 'panel' | 'inspector' | null;

export function PanelBar({ narrow, overlay, setOverlay }: { narrow: boolean; overlay: Overlay; setOverlay: (o: Overlay) => void }) {
  const active = useAppStore((s) => s.activePanel);
  const collapsed = useAppStore((s) => s.sidePanelCollapsed);
  const press = (id: PanelId) => {
    const s = useAppStore.getState();
    if (narrow) {
      if (id === active && overlay === 'panel') setOverlay(null);
      else {
        s.setActivePanel(id);
        setOverlay('panel');
      }
      return;
    }
    if (id === active || collapsed) {
      if (id !== active) s.setActivePanel(id);
      s.toggleSidePanel();
    } else s.setActivePanel(id);
  };
  return (
    <nav className="panel-bar" aria-label="Panels">
      {PANELS.map((p) => {
        const current = p.id === active && (narrow ? overlay === 'panel' : !collapsed);
        return (
          <button key={p.id} type="button" className={`panel-btn${current ? ' is-current' : ''}`} aria-current={current ? 'page' : undefined}
            title={current ? `Hide ${p.label} panel (${MOD_KEY}\\)` : p.label} onClick={() => press(p.id)}>
            {ICONS[p.id]}
            <span>{p.label}</span>
          </button>
        );
      })}
      {narrow ? (
        <button type="button" className={`panel-btn${overlay === 'inspector' ? ' is-current' : ''}`}
          onClick={() => setOverlay(overlay === 'inspector' ? null : 'inspector')}>
          <SquareMousePointer size={16} aria-hidden="true" />
          <span>Inspector</span>
        </button>
      ) : null}
    </nav>
  );
}
