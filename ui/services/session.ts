// The session: the token (desktop: in the keyring through the shell's
// secrets module; browser editor: the site's session key) and how a session
// begins and ends without the user asking.
import { useAppStore } from '../app/store';
import { SESSION_SECRET, getSecret, removeSecret, setSecret } from '../app/store/secrets';
import { isWeb } from '../app/platform';
import { webSession } from './webSession';

export const SESSION_KEY = SESSION_SECRET;
export const SERVER_UNREACHABLE = "Can't reach the Tessaloom server — check your connection and try again";
export const SESSION_EXPIRED = 'Your session expired — sign in again';

let endedEmail: string | null = null;

export function sessionToken(): string | null {
  if (isWeb) return webSession()?.key() ?? null;
  return getSecret(SESSION_KEY);
}

export function setSessionToken(token: string | null): void {
  if (token) setSecret(SESSION_KEY, token);
  else removeSecret(SESSION_KEY);
}

export function hasSession(): boolean {
  return !!sessionToken();
}

const normal = (email: string) => email.trim().toLowerCase();

export function completeSignIn(token: string, email: string): void {
  const previous = endedEmail;
  endedEmail = null;
  const store = useAppStore.getState();
  // Another account must not inherit the work of one whose session ended underneath it.
  if (previous !== null && normal(previous) !== normal(email)) store.resetProject();
  setSessionToken(token);
  store.setAuthNotice(null);
  store.setSignedIn(true);
  store.setEmail(email);
}

export function endSession(notice: string): void {
  if (isWeb) {
    webSession()?.markSignedOut();
    return;
  }
  setSessionToken(null);
  const store = useAppStore.getState();
  endedEmail = store.email;
  // A running export is the user's work and needs no session: it finishes,
  // and the sign-in form replaces the editor after it (see AppShell).
  store.setAccountOpen(false);
  store.setPublishOpen(false);
  store.setSignedIn(false);
  store.setEmail('');
  store.setAuthNotice(notice);
}

// Tests start every case from a fresh session.
export function resetSessionForTests(): void {
  endedEmail = null;
}
