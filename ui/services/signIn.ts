// The three ways a desktop session begins (e-mail, the browser hand-off, the
// browser editor's own site session) and the user's sign-out.
import { invoke, listen } from '../app/bridge/core';
import { confirmDialog, openUrl } from '../app/dialogs';
import { isWeb } from '../app/platform';
import { useAppStore } from '../app/store';
import { showProjectsHome } from '../projects/projectsHome';
import { API_BASE_KEY, apiBase, resetPasswordUrl, siteUrl, usesLocalAccountService } from './apiBase';
import { apiFetch, authTokenFrom, messageOf, readJson } from './apiFetch';
import { completeSignIn, endSession, hasSession, sessionToken, setSessionToken } from './session';
import { webSession } from './webSession';
import { removePref, writePref } from '../app/store';
import { checkedServiceUrl } from '../app/serviceHosts';

export const BROWSER_SIGN_IN_TIMEOUT_MS = 600_000;
export const BROWSER_SIGN_IN_NEEDS_SERVICE =
  'Signing in through the browser needs an online account service, and none is configured on this machine. Sign in with your email and a password instead.';

const post = (body: unknown): RequestInit => ({ method: 'POST', body: JSON.stringify(body) });

export async function signInWithEmail(email: string, password: string): Promise<void> {
  const response = await apiFetch('/api/auth/sign-in/email', post({ email, password }));
  const body = await readJson(response);
  if (response.status === 401) throw new Error('Wrong email or password. If you signed up with Google, use Continue with Google.');
  if (!response.ok) throw new Error(messageOf(body) ?? `sign-in failed (${response.status})`);
  const token = authTokenFrom(response, body);
  if (!token) throw new Error('no session token returned');
  completeSignIn(token, email);
}

export async function requestPasswordReset(email: string): Promise<void> {
  const response = await apiFetch('/api/auth/request-password-reset', post({ email, redirectTo: resetPasswordUrl() }));
  if (response.status === 400) throw new Error('Enter a valid email address.');
  if (!response.ok) throw new Error(messageOf(await readJson(response)) ?? `reset request failed (${response.status})`);
}

export function makeSignInState(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(24));
  return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

let cancelPending: (() => void) | null = null;

export function cancelBrowserSignIn(): void {
  cancelPending?.();
}

export async function signInWithBrowser(): Promise<void> {
  cancelBrowserSignIn();
  if (usesLocalAccountService()) throw new Error(BROWSER_SIGN_IN_NEEDS_SERVICE);
  const state = makeSignInState();
  let cancelled = false;
  let unlisten: (() => void) | null = null;
  try {
    const payload = await new Promise<string>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('Browser sign-in timed out — try again')), BROWSER_SIGN_IN_TIMEOUT_MS);
      cancelPending = () => {
        cancelled = true;
        clearTimeout(timer);
        reject(new Error('cancelled'));
      };
      const fail = (error: unknown) => {
        clearTimeout(timer);
        reject(error instanceof Error ? error : new Error(String(error)));
      };
      let delivered = false;
      unlisten = listen<string>('auth-callback', ({ payload }) => {
        if (delivered) return;
        delivered = true;
        clearTimeout(timer);
        resolve(typeof payload === 'string' ? payload : '');
      });
      void (async () => {
        try {
          const port = await invoke<number>('auth_listen', { state });
          await openUrl(`${siteUrl()}/app-login?port=${port}&state=${state}`);
        } catch (error) {
          fail(error);
        }
      })();
    });
    const query = new URLSearchParams(payload);
    if (query.get('state') !== state) throw new Error("Sign-in link didn't match — try again");
    const response = await apiFetch('/v1/app-handoff/redeem', post({ code: query.get('code') }), null);
    const body = await readJson(response);
    if (!response.ok || typeof body.token !== 'string') throw new Error('Sign-in expired — try again');
    if (cancelled) throw new Error('cancelled');
    completeSignIn(body.token, typeof body.email === 'string' ? body.email : '');
  } finally {
    (unlisten as (() => void) | null)?.();
    cancelPending = null;
  }
}

export async function signOut(): Promise<void> {
  if (isWeb) {
    webSession()?.markSigningOut();
    try {
      localStorage.removeItem('tl_session_token');
      localStorage.setItem('tl_auth_changed', String(Date.now()));
    } catch {
      // storage unavailable: the site's own sign-out still runs
    }
    try {
      await apiFetch('/api/auth/sign-out', { method: 'POST', body: '{}' }, null);
    } catch {
      // leaving for the login page either way
    }
    window.location.assign('/login?next=%2Fapp');
    return;
  }
  const token = sessionToken();
  setSessionToken(null);
  const store = useAppStore.getState();
  store.setSignedIn(false);
  store.setEmail('');
  if (token) {
    try {
      await apiFetch('/api/auth/sign-out', { method: 'POST' }, token);
    } catch {
      // the local session is gone already
    }
  }
}

// The account menu's Sign out: asks first when work would be lost.
export async function signOutFromMenu(): Promise<void> {
  const store = useAppStore.getState();
  const question = store.exporting.active
    ? 'An export is running. Sign out and abandon it?'
    : store.dirty
      ? 'Sign out and discard unsaved changes?'
      : null;
  if (question && !(await confirmDialog(question))) return;
  if (useAppStore.getState().exporting.active) useAppStore.getState().setExporting({ cancel: true });
  await signOut();
  useAppStore.getState().resetProject();
  if (!isWeb) showProjectsHome();
  useAppStore.getState().setAccountOpen(false);
}

export async function setApiBase(text: string): Promise<void> {
  if (isWeb) throw new Error('The browser editor uses the website account server.');
  const trimmed = text.trim().replace(/\/+$/, '');
  if (trimmed) {
    let url: URL;
    try {
      url = new URL(trimmed);
    } catch {
      throw new Error('Enter a full server URL, like https://api.example.com');
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') throw new Error('Server URL must start with http:// or https://');
    if (!checkedServiceUrl(trimmed)) throw new Error('Plain http is only allowed for 127.0.0.1, localhost and [::1]');
  }
  const before = apiBase();
  if (trimmed) writePref(API_BASE_KEY, trimmed);
  else removePref(API_BASE_KEY);
  if (apiBase() !== before && hasSession()) endSession('Server changed — sign in again');
}
