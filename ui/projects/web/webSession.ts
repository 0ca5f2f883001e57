// Who is signed in to the browser editor: the serving site's session names
// the user (its key is the sign-in generation and the user's id joined by a
// colon). Tests without a site session call `setWebUser`.
import { create } from 'zustand';
import { webSession } from '../../services/webSession';

function servedUser(): string | null {
  const key = webSession()?.key() ?? null;
  if (!key) return null;
  const id = key.slice(key.indexOf(':') + 1);
  return id || null;
}

export const useWebSession = create<{ userId: string | null }>()(() => ({ userId: servedUser() }));

export function setWebUser(userId: string | null): void {
  useWebSession.setState({ userId });
}

// Read at every check, so a sign-out or a change of user on the site between
// two store accesses is seen at once.
export function webUserId(): string | null {
  if (!webSession()) return useWebSession.getState().userId;
  const id = servedUser();
  if (id !== useWebSession.getState().userId) setWebUser(id);
  return id;
}
