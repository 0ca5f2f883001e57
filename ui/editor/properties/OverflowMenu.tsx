// A "More actions" button with a menu that closes on a press outside or Escape.
import { type ReactNode, useEffect, useRef, useState } from 'react';
import { MoreHorizontal } from 'lucide-react';

export interface OverflowItem {
  label: string;
  icon?: ReactNode;
  action: () => void;
}

export function OverflowMenu({ items }: { items: readonly OverflowItem[] }) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const down = (e: MouseEvent) => {
      if (!menu.current?.contains(e.target as Node) && !button.current?.contains(e.target as Node)) setOpen(false);
    };
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      setOpen(false);
      button.current?.focus();
    };
    document.addEventListener('mousedown', down);
    document.addEventListener('keydown', key, true);
    menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    return () => {
      document.removeEventListener('mousedown', down);
      document.removeEventListener('keydown', key, true);
    };
  }, [open]);
  return (
    <span className="tl-overflow">
      <button ref={button} type="button" className="tl-icon-btn" aria-label="More actions" title="More actions"
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((v) => !v)}>
        <MoreHorizontal size={14} aria-hidden="true" />
      </button>
      {open ? (
        <div ref={menu} className="tl-menu" role="menu">
          {items.map((item) => (
            <button key={item.label} type="button" role="menuitem" className="tl-menu-item"
              onClick={() => {
                setOpen(false);
                item.action();
              }}>
              {item.icon}
              {item.label}
            </button>
          ))}
        </div>
      ) : null}
    </span>
  );
}
