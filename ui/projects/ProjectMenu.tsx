// A project's "More actions" menu: closes on a click elsewhere or Escape.
import { MoreHorizontal } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';

export function ProjectMenu({ name, onReveal, onDelete }: { name: string; onReveal: () => void; onDelete: () => void }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (e: PointerEvent) => {
      if (!root.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [open]);
  const pick = (run: () => void) => () => {
    setOpen(false);
    run();
  };
  return (
    <div className="project-menu" ref={root}>
      <button type="button" className="tl-icon-btn" aria-label={`More actions for ${name}`} aria-haspopup="menu" aria-expanded={open}
        onClick={(e) => {
          e.stopPropagation();
          setOpen((v) => !v);
        }}>
        <MoreHorizontal size={16} aria-hidden="true" />
      </button>
      {open ? (
        <div className="menu menu-down" role="menu">
          <button type="button" role="menuitem" className="menu-item" onClick={pick(onReveal)}>Show in folder</button>
          <button type="button" role="menuitem" className="menu-item" onClick={pick(onDelete)}>Delete…</button>
        </div>
      ) : null}
    </div>
  );
}
