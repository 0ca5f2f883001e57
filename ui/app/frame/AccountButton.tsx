// The account badge and its menu: settings, the shortcut sheet and, on the
// desktop, signing out.
import { useEffect, useRef, useState } from 'react';
import { isDesktop } from '../platform';
import { signOutFromMenu } from '../../services/signIn';
import { useAppStore } from '../store';
import { useSettingsDialog } from '../settings/settingsStore';

export function AccountButton({ onShortcuts }: { onShortcuts: () => void }) {
  const email = useAppStore((s) => s.email);
  const open = useAppStore((s) => s.accountOpen);
  const setOpen = useAppStore((s) => s.setAccountOpen);
  const root = useRef<HTMLDivElement>(null);
  const [failure, setFailure] = useState<string | null>(null);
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
  }, [open, setOpen]);
  const pick = (run: () => void) => () => {
    setOpen(false);
    run();
  };
  return (
    <div className="account" ref={root}>
      <button type="button" className="account-badge" title={email ?? 'Account'} aria-label={email ?? 'Account'}
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {email ? email[0].toUpperCase() : '?'}
      </button>
      {open ? (
        <div className="menu menu-down" role="menu">
          <button type="button" role="menuitem" className="menu-item" onClick={pick(() => useSettingsDialog.getState().setOpen(true))}>
            Settings
          </button>
          <button type="button" role="menuitem" className="menu-item" onClick={pick(onShortcuts)}>Keyboard shortcuts</button>
          {isDesktop() ? (
            <button type="button" role="menuitem" className="menu-item" onClick={() => {
              setFailure(null);
              signOutFromMenu().catch((error: unknown) => setFailure(error instanceof Error ? error.message : String(error)));
            }}>
              Sign out
            </button>
          ) : null}
          {failure ? <p className="menu-error" role="alert">{failure}</p> : null}
        </div>
      ) : null}
    </div>
  );
}
