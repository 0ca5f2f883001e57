// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  (window as unknown as { __TESSALOOM_NATIVE__: object }).__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app' };
});

const opened: string[] = [];
vi.mock('../app/bridge/core', async (original) => {
  const real = await original<typeof import('../app/bridge/core')>();
  return {
    ...real,
    invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
      if (cmd === 'auth_listen') return 41234;
      if (cmd === 'plugin:opener|open_url') opened.push(args.url as string);
      return null;
    }),
  };
});

import { emit } from '../app/bridge/core';
import { useAppStore } from '../app/store';
import { API_BASE_KEY } from './apiBase';
import { BROWSER_SIGN_IN_NEEDS_SERVICE, cancelBrowserSignIn, makeSignInState, signInWithBrowser } from './signIn';

const redeemed: unknown[] = [];
beforeEach(() => {
  opened.length = 0;
  redeemed.length = 0;
  localStorage.setItem(API_BASE_KEY, 'https://api.example.com');
  useAppStore.setState({ signedIn: false, email: null });
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    redeemed.push({ url, body: JSON.parse(init.body as string), auth: new Headers(init.headers).get('authorization') });
    return new Response(JSON.stringify({ token: 'tok', email: 'b@x.io' }));
  });
});

async function callbackWith(query: (state: string) => string) {
  const attempt = signInWithBrowser();
  await vi.waitFor(() => expect(opened).toHaveLength(1));
  const url = new URL(opened[0]);
  expect(url.pathname).toBe('/app-login');
  expect(url.searchParams.get('port')).toBe('41234');
  emit('auth-callback', query(url.searchParams.get('state')!));
  return attempt;
}

describe('browser hand-off', () => {
  it('makes a 32-character URL-safe state', () => {
    expect(makeSignInState()).toMatch(/^[A-Za-z0-9_-]{32}$/);
  });

  it('redeems the code without a token when the state matches', async () => {
    await callbackWith((state) => `state=${state}&code=c0de`);
    expect(redeemed).toEqual([{ url: 'https://api.example.com/v1/app-handoff/redeem', body: { code: 'c0de' }, auth: null }]);
    expect(useAppStore.getState()).toMatchObject({ signedIn: true, email: 'b@x.io' });
  });

  it.each([
    ['a wrong state', () => 'state=other&code=c'],
    ['an encoded state', (state: string) => `state=${encodeURIComponent(state + '=')}&code=c`],
    ['no state', () => 'code=c'],
  ])('refuses %s and redeems nothing', async (_, query) => {
    await expect(callbackWith(query)).rejects.toThrow("Sign-in link didn't match — try again");
    expect(redeemed).toHaveLength(0);
  });

  it('is cancelled by a new attempt, and needs an online service', async () => {
    const first = signInWithBrowser();
    await vi.waitFor(() => expect(opened).toHaveLength(1));
    cancelBrowserSignIn();
    await expect(first).rejects.toThrow('cancelled');
    localStorage.removeItem(API_BASE_KEY);
    await expect(signInWithBrowser()).rejects.toThrow(BROWSER_SIGN_IN_NEEDS_SERVICE);
  });
});
