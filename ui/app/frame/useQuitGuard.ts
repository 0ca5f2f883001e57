// Nothing unsaved and no running export is lost to a closing window without
// the user saying so.
import { useEffect } from 'react';
import { onCloseRequested } from '../bridge/core';
import { setQuitGuard } from '../commands';
import { confirmDialog } from '../dialogs';
import { isDesktop } from '../platform';
import { useAppStore } from '../store';

export function quitQuestion(dirty: boolean, exporting: boolean): string | null {
  if (exporting) return 'An export is running — quit and abandon it?';
  if (dirty) return 'Discard unsaved changes and quit?';
  return null;
}

export function useQuitGuard(): void {
  const guarded = useAppStore((s) => s.dirty || s.exporting.active);

  useEffect(() => {
    if (isDesktop()) setQuitGuard(guarded).catch(() => undefined);
  }, [guarded]);

  useEffect(() => {
    let confirmed = false;
    let asking = false;
    const beforeUnload = (e: BeforeUnloadEvent) => {
      const s = useAppStore.getState();
      if (confirmed || !(s.dirty || s.exporting.active)) return;
      e.preventDefault();
      e.returnValue = '';
    };
    window.addEventListener('beforeunload', beforeUnload);
    const release = isDesktop()
      ? onCloseRequested(async () => {
        if (asking) return false;
        const s = useAppStore.getState();
        const question = quitQuestion(s.dirty, s.exporting.active);
        if (!question) return true;
        asking = true;
        try {
          const yes = await confirmDialog(question);
          if (yes) confirmed = true;
          return yes;
        } finally {
          asking = false;
        }
      })
      : () => undefined;
    return () => {
      window.removeEventListener('beforeunload', beforeUnload);
      release();
    };
  }, []);
}
