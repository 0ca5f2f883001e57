// Who is signed in to the browser editor. Until the account work fills it,
// the serving page names the user in `__TESSALOOM_WEB_SESSION__` before any
// script runs, and tests call `setWebUser`.
import { create } from 'zustand';

declare global {
  interface Window {
    __TESSALOOM_WEB_SESSION__?: { userId?: unknown };
  }
}

function servedUser(): string | null {
  if (typeof window === 'undefined') return null;
  const id = window.__TESSALOOM_WEB_SESSION__?.userId;
  return typeof id === 'string' && id ? id : null;
}

export const useWebSession = create<{ userId: string | null }>()(() => ({ userId: servedUser() }));

export function setWebUser(userId: string | null): void {
  useWebSession.setState({ userId });
}

export const webUserId = (): string | null => useWebSession.getState().userId;
