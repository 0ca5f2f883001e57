import { X } from 'lucide-react';
import { useRef } from 'react';
import { MOD_KEY } from '../focus/typingTarget';
import { onBackdropClick, useFocusTrap } from '../focus/focusTrap';
import { shortcutSheet } from './shortcuts';

export function ShortcutSheet({ onClose }: { onClose: () => void }) {
  const dialog = useRef<HTMLDivElement>(null);
  useFocusTrap(dialog, onClose);
  return (
    <div className="backdrop" onClick={onBackdropClick(onClose)}>
      <div ref={dialog} className="dialog shortcut-sheet" role="dialog" aria-modal="true" aria-label="Keyboard shortcuts"
        onKeyDown={(e) => {
          if (e.key === '?') {
            e.preventDefault();
            onClose();
          }
        }}>
        <header className="dialog-head">
          <h2>Keyboard shortcuts</h2>
          <button type="button" className="tl-icon-btn" aria-label="Close" title="Close (Esc)" onClick={onClose} data-autofocus>
            <X size={14} aria-hidden="true" />
          </button>
        </header>
        <div className="shortcut-groups">
          {shortcutSheet(MOD_KEY).map((group) => (
            <section key={group.group}>
              <h3>{group.group}</h3>
              {group.rows.map((row) => (
                <div className="shortcut-row" key={row.keys}>
                  <span className="keys">{row.keys.split(' ').map((k) => <kbd key={k}>{k}</kbd>)}</span>
                  <span>{row.action}</span>
                </div>
              ))}
            </section>
          ))}
        </div>
      </div>
    </div>
  );
}
