import { Check } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useAppStore } from '../../app/store';
import { isVertical916 } from '../project/projectSettings';
import { useSyncLanes } from './useSyncLanes';

function Item({ label, hint, checked, disabled, onSelect }: {
  label: string; hint?: string; checked?: boolean; disabled?: boolean; onSelect: () => void;
}) {
  return (
    <button type="button" role={checked === undefined ? 'menuitem' : 'menuitemcheckbox'} aria-checked={checked}
      disabled={disabled} className="menu-item" onClick={onSelect}>
      <span className="menu-check">{checked ? <Check size={12} aria-hidden="true" /> : null}</span>
      <span className="menu-label">{label}</span>
      {hint ? <kbd>{hint}</kbd> : null}
    </button>
  );
}

export function ViewMenu() {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const s = useAppStore();
  const lanes = useSyncLanes();
  const guides = (s.project.guides?.x.length ?? 0) + (s.project.guides?.y.length ?? 0);
  const ranged = s.project.inPoint !== undefined || s.project.outPoint !== undefined;

  useEffect(() => {
    if (!open) return;
    const onPress = (e: PointerEvent) => {
      if (!root.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      setOpen(false);
      button.current?.focus();
    };
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [open]);

  const pick = (run: () => void) => () => {
    run();
    setOpen(false);
  };
  return (
    <div className="view-menu" ref={root}>
      <button ref={button} type="button" className="tl-btn" aria-label="View options" title="View options — grid, rulers, sync lanes"
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>View</button>
      {open ? (
        <div className="menu menu-up" role="menu">
          <Item label="Grid & safe areas" hint="G" checked={s.showGrid} onSelect={pick(() => s.setShowGrid(!s.showGrid))} />
          <Item label="Rulers & guides" hint="R" checked={s.showRulers} onSelect={pick(() => s.setShowRulers(!s.showRulers))} />
          {isVertical916(s.project.resolution.width, s.project.resolution.height) ? (
            <Item label="Reels / TikTok safe zones" checked={s.showSafeZones} onSelect={pick(() => s.setShowSafeZones(!s.showSafeZones))} />
          ) : null}
          <Item label="Sync lanes" checked={lanes.checked} disabled={!lanes.toggleable} onSelect={pick(lanes.toggle)} />
          <div className="menu-sep" role="separator" />
          {ranged ? (
            <Item label="Clear export range" onSelect={pick(() => s.setProject({ inPoint: undefined, outPoint: undefined }))} />
          ) : null}
          <Item label={guides ? `Clear guides (${guides})` : 'Clear guides'} disabled={guides === 0}
            onSelect={pick(() => s.setProject({ guides: undefined }))} />
        </div>
      ) : null}
    </div>
  );
}
