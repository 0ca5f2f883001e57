// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The desktop shell's handle, before any module decides desktop or browser.
vi.hoisted(() => {
  (window as unknown as { __TESSALOOM_NATIVE__: object }).__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app' };
});
import { useAppStore } from '../app/store';
import { apiFetch, authTokenFrom } from './apiFetch';
import { SERVER_UNREACHABLE, SESSION_EXPIRED, completeSignIn, endSession, resetSessionForTests, sessionToken, setSessionToken } from './session';
import { setApiBase, signInWithEmail } from './signIn';
import { API_BASE_KEY, apiBase, localApiBase } from './apiBase';
import { readPref, removePref } from '../app/store';
import { secretWritesSettled } from '../app/store/secrets';

type Handler = (url: string, init: RequestInit) => Response | Promise<Response>;

function serve(handler: Handler) {
  const calls: { url: string; init: RequestInit }[] = [];
  vi.stubGlobal('fetch', vi.fn(async (url: string, init: RequestInit) => {
    // The keyring writes of the session token go to the shell's commands.
    if (url.includes('/__cmd/')) return json(200, null);
    calls.push({ url, init });
    return handler(url, init);
  }));
  return calls;
}

const json = (status: number, body: unknown, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json', ...headers } });

beforeEach(() => {
  serve(() => json(200, {}));
  resetSessionForTests();
  setSessionToken(null);
  removePref(API_BASE_KEY);
  useAppStore.setState({ signedIn: false, email: null, authNotice: null });
});
afterEach(async () => {
  // The keyring writes still under way go to the stub, not to a real fetch.
  await secretWritesSettled();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('apiFetch', () => {
  it('sends the token, reads the body once for all, and ends the session on a 401 under the current token', async () => {
    completeSignIn('tok-1', 'a@x.io');
    const calls = serve(() => json(401, { error: 'unauthorized' }));
    const response = await apiFetch('/v1/strava/status');
    expect(new Headers(calls[0].init.headers).get('authorization')).toBe('Bearer tok-1');
    expect(calls[0].url).toBe(localApiBase() + '/v1/strava/status');
    expect(response.status).toBe(401);
    expect(await response.json()).toEqual({ error: 'unauthorized' });
    expect(sessionToken()).toBeNull();
    expect(useAppStore.getState()).toMatchObject({ signedIn: false, email: null, authNotice: SESSION_EXPIRED });
  });

  it.each([
    ['a path under /api/auth/', '/api/auth/sign-out', 'tok-1'],
    ['an old token', '/v1/strava/status', 'tok-old'],
  ])('keeps the session for a 401 on %s', async (_, path, sent) => {
    completeSignIn('tok-1', 'a@x.io');
    serve(() => json(401, {}));
    await apiFetch(path, {}, sent);
    expect(sessionToken()).toBe('tok-1');
    expect(useAppStore.getState().signedIn).toBe(true);
  });

  it('turns a network failure and a time-out into the unreachable message', async () => {
    serve(() => {
      throw new TypeError('Failed to fetch');
    });
    await expect(apiFetch('/x')).rejects.toThrow(SERVER_UNREACHABLE);

    vi.useFakeTimers();
    vi.stubGlobal('fetch', (url: string, init: RequestInit) => url.includes('/__cmd/') ? Promise.resolve(json(200, null)) : new Promise((_resolve, reject) => {
      init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
    }));
    const pending = apiFetch('/slow');
    const check = expect(pending).rejects.toThrow(SERVER_UNREACHABLE);
    await vi.advanceTimersByTimeAsync(15_000);
    await check;
  });

  it('finds the token in the header, the body or its session, in that order', () => {
    const withHeader = new Response('', { headers: { 'set-auth-token': 'h' } });
    expect(authTokenFrom(withHeader, { token: 'b' })).toBe('h');
    expect(authTokenFrom(new Response(''), { token: 'b', session: { token: 's' } })).toBe('b');
    expect(authTokenFrom(new Response(''), { session: { token: 's' } })).toBe('s');
    expect(authTokenFrom(new Response(''), { token: 5 })).toBeNull();
  });
});

describe('e-mail sign-in', () => {
  it.each([
    [401, {}, 'Wrong email or password. If you signed up with Google, use Continue with Google.'],
    [400, { message: 'Too short' }, 'Too short'],
    [429, { error: 'slow down' }, 'slow down'],
    [500, 'not json', 'sign-in failed (500)'],
    [200, {}, 'no session token returned'],
  ])('answer %i %j fails with %s', async (status, body, message) => {
    serve(() => (typeof body === 'string' ? new Response(body, { status }) : json(status, body)));
    await expect(signInWithEmail('a@x.io', 'pw')).rejects.toThrow(message);
    expect(useAppStore.getState().signedIn).toBe(false);
  });

  it('signs in and resets the project only for another account after an ended session', async () => {
    serve(() => json(200, {}, { 'set-auth-token': 't2' }));
    const reset = vi.spyOn(useAppStore.getState(), 'resetProject');
    completeSignIn('t1', 'a@x.io');
    endSession(SESSION_EXPIRED);
    await signInWithEmail('A@x.io ', 'pw');
    expect(reset).not.toHaveBeenCalled();
    expect(sessionToken()).toBe('t2');
    endSession(SESSION_EXPIRED);
    await signInWithEmail('b@x.io', 'pw');
    expect(reset).toHaveBeenCalledTimes(1);
    expect(useAppStore.getState()).toMatchObject({ signedIn: true, email: 'b@x.io', authNotice: null });
  });
});

describe('a session that ends during an export', () => {
  it('removes the token and sets the notice but lets the export run on', async () => {
    completeSignIn('t1', 'a@x.io');
    useAppStore.getState().setExporting({ active: true, frame: 10, total: 100, cancel: false });
    serve(() => json(401, { error: 'unauthorized' }));
    await apiFetch('/v1/strava/status');
    expect(sessionToken()).toBeNull();
    expect(useAppStore.getState()).toMatchObject({ signedIn: false, authNotice: SESSION_EXPIRED, exporting: { active: true, cancel: false } });
    useAppStore.getState().setExporting({ active: false });
  });
});

describe('setApiBase', () => {
  it.each([
    ['api.example.com', 'Enter a full server URL, like https://api.example.com'],
    ['ftp://api.example.com', 'Server URL must start with http:// or https://'],
  ])('refuses %s', async (text, message) => {
    await expect(setApiBase(text)).rejects.toThrow(message);
    expect(readPref(API_BASE_KEY)).toBeNull();
  });

  it('stores the base without trailing slashes, ends a session on a change and resets to the built-in service', async () => {
    completeSignIn('t1', 'a@x.io');
    await setApiBase(' https://api.example.com/// ');
    expect(apiBase()).toBe('https://api.example.com');
    expect(useAppStore.getState()).toMatchObject({ signedIn: false, authNotice: 'Server changed — sign in again' });
    await setApiBase('');
    expect(apiBase()).toBe(localApiBase());
  });
});
