// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  (window as unknown as { __TESSALOOM_NATIVE__: object }).__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app' };
});

const opened: string[] = [];
vi.mock('../../../app/bridge/core', async (original) => {
  const real = await original<typeof import('../../../app/bridge/core')>();
  return {
    ...real,
    invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
      if (cmd === 'plugin:opener|open_url') opened.push(args.url as string);
      return null;
    }),
  };
});

import { provideAccountServices, refreshStravaStatus, resetStrava, useStrava } from '../../../app/account/accountServices';
import { getStravaStatus } from '../stravaApi';
import { STRAVA_CONNECT_POLL_MS, STRAVA_CONNECT_TIMEOUT_MS, cancelStravaConnect, connectStrava } from '../stravaConnect';
import { openStravaPicker } from './openStravaPicker';
import { StravaDialogHost } from './StravaDialogHost';
import { StravaActivityPicker } from '../picker/StravaActivityPicker';
import { EmptyCanvasStart } from '../../../editor/stage/StartScreens';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
provideAccountServices({ refreshStravaStatus: getStravaStatus, connectStrava, cancelStravaConnect, openStravaPicker, StravaPicker: StravaActivityPicker });

type Answer = { status?: number; body: unknown };
let answer: (path: string, init: RequestInit) => Answer;
const requests: { path: string; method: string }[] = [];

let root: Root | null = null;
function render(node: React.ReactNode = <StravaDialogHost />): HTMLElement {
  const host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root!.render(node));
  return host;
}
const flush = () => act(async () => {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
});
const button = (host: HTMLElement, label: string) =>
  [...host.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement | undefined;

beforeEach(() => {
  opened.length = 0;
  requests.length = 0;
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    const path = url.replace(/^.*__account/, '');
    requests.push({ path, method: init.method ?? 'GET' });
    const { status = 200, body } = answer(path, init);
    return new Response(JSON.stringify(body), { status });
  });
});
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
  resetStrava();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const activity = (id: number, day = 1) => ({
  id, name: `Ride ${id}`, sport_type: 'Ride', start_date: `2024-05-${String(day).padStart(2, '0')}T10:00:00Z`,
  elapsed_time: 3600, moving_time: 3500, distance: 30_000, total_elevation_gain: 250, average_speed: 8,
});
const linked = { configured: true, linked: true, athlete: { name: 'Ada' } };

function stravaAnswers(pages: Record<number, unknown[]>, extra: (path: string) => Answer | null = () => null) {
  answer = (path) => {
    const other = extra(path);
    if (other) return other;
    if (path === '/v1/strava/status') return { body: linked };
    if (path.startsWith('/v1/strava/activities?')) {
      const page = Number(new URLSearchParams(path.split('?')[1]).get('page'));
      return { body: { activities: pages[page] ?? [] } };
    }
    const one = /^\/v1\/strava\/activities\/(\d+)(\/streams)?$/.exec(path);
    if (one?.[2]) return { body: { streams: { time: [0, 1, 2], velocity_smooth: [5, 6, 7] } } };
    if (one) return { body: { activity: activity(Number(one[1])) } };
    return { status: 404, body: { error: 'not_found' } };
  };
}

describe('dialog host', () => {
  it.each([
    [{ status: 200, body: { configured: false, linked: false } }, "Strava import isn't switched on yet. Try again later."],
    [{ status: 401, body: { error: 'unauthorized' } }, 'Sign in to Tessaloom to use Strava.'],
    [{ status: 200, body: { configured: true, linked: false } }, 'Bring in your rides from Strava'],
  ])('status answer %j shows %s', async (status, text) => {
    answer = () => status;
    const host = render();
    act(() => openStravaPicker());
    expect(host.textContent).toContain('Checking your Strava link…');
    await flush();
    expect(host.textContent).toContain(text);
    act(() => (host.querySelector('[aria-label=Close]') as HTMLButtonElement).click());
    expect(useStrava.getState().dialog).toBeNull();
  });
});

describe('link dialog', () => {
  it('opens the consent page, polls until linked, then shows the picker', async () => {
    let linkedNow = false;
    stravaAnswers({ 1: [activity(1)] }, (path) => {
      if (path === '/v1/strava/connect') return { body: { url: 'https://www.strava.com/oauth/authorize?x=1' } };
      if (path === '/v1/strava/status') return { body: linkedNow ? linked : { configured: true, linked: false } };
      return null;
    });
    const host = render();
    act(() => openStravaPicker());
    await flush();
    vi.useFakeTimers();
    act(() => button(host, 'Connect with Strava')!.click());
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(opened).toEqual(['https://www.strava.com/oauth/authorize?x=1']);
    expect(host.textContent).toContain('Finish signing in to Strava in your browser…');
    await act(async () => vi.advanceTimersByTimeAsync(STRAVA_CONNECT_POLL_MS));
    expect(host.textContent).toContain('Bring in your rides from Strava');
    linkedNow = true;
    await act(async () => vi.advanceTimersByTimeAsync(STRAVA_CONNECT_POLL_MS));
    vi.useRealTimers();
    await flush();
    expect(useStrava.getState().connecting).toBe(false);
    expect(host.textContent).toContain('Import from Strava');
    expect(host.textContent).toContain('Ada');
  });

  // The link dialog of an account that never gets linked.
  const openNeverLinked = async () => {
    answer = (path) => path === '/v1/strava/connect'
      ? { body: { url: 'https://www.strava.com/oauth' } } : { body: { configured: true, linked: false } };
    const host = render();
    act(() => openStravaPicker());
    await flush();
    return host;
  };

  it('gives up after five minutes without a link and stops asking', async () => {
    const host = await openNeverLinked();
    vi.useFakeTimers();
    act(() => button(host, 'Connect with Strava')!.click());
    await act(async () => vi.advanceTimersByTimeAsync(STRAVA_CONNECT_TIMEOUT_MS - 1));
    expect(useStrava.getState().connecting).toBe(true);
    expect(host.textContent).toContain('Finish signing in to Strava in your browser…');
    await act(async () => vi.advanceTimersByTimeAsync(STRAVA_CONNECT_POLL_MS));
    expect(useStrava.getState().connecting).toBe(false);
    expect(host.querySelector('[role=alert]')?.textContent).toBe("Strava wasn't linked. Try again when you're ready.");
    const polls = requests.filter((r) => r.path === '/v1/strava/status').length;
    await act(async () => vi.advanceTimersByTimeAsync(10 * STRAVA_CONNECT_POLL_MS));
    expect(requests.filter((r) => r.path === '/v1/strava/status').length).toBe(polls);
  });

  it('says so when the user cancels, and refuses a consent address that is not a web page', async () => {
    const host = await openNeverLinked();
    act(() => button(host, 'Connect with Strava')!.click());
    await flush();
    act(() => button(host, 'Cancel')!.click());
    await flush();
    expect(host.querySelector('[role=alert]')?.textContent).toBe("Strava wasn't linked. Try again when you're ready.");

    answer = (path) => path === '/v1/strava/connect'
      ? { body: { url: 'javascript:alert(1)' } } : { body: { configured: true, linked: false } };
    act(() => button(host, 'Connect with Strava')!.click());
    await flush();
    expect(host.querySelector('[role=alert]')?.textContent).toBe('Unsupported external link.');
    expect(opened).toEqual(['https://www.strava.com/oauth']);
  });
});

describe('activity picker', () => {
  const open = async () => {
    const host = render();
    act(() => openStravaPicker());
    await refreshStravaStatus();
    await flush();
    return host;
  };
  const listRequests = () => requests.filter((r) => r.path.startsWith('/v1/strava/activities?')).map((r) => new URLSearchParams(r.path.split('?')[1]));

  // A hundred rendered rows take a few seconds on a loaded machine.
  it.each([[100, true], [99, false]])('a first page of %i offers older activities: %s', async (count, more) => {
    stravaAnswers({ 1: Array.from({ length: count }, (_, i) => activity(1000 + i)), 2: [activity(1000), activity(5)] });
    const host = await open();
    expect(host.textContent).toContain(`${count} of ${count}`);
    const older = button(host, 'Load older activities');
    expect(!!older).toBe(more);
    if (!older) return;
    act(() => older.click());
    await flush();
    expect(listRequests().at(-1)?.get('page')).toBe('2');
    expect(host.textContent).toContain(`${count + 1} of ${count + 1}`);
  }, 30_000);

  it('asks for the last 30 days first, and for all time without an after', async () => {
    stravaAnswers({ 1: [activity(1)] });
    const host = await open();
    expect(Number(listRequests()[0].get('after'))).toBeGreaterThan(Date.now() / 1000 - 31 * 86_400);
    const date = host.querySelector('select') as HTMLSelectElement;
    act(() => {
      date.value = 'all';
      date.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await flush();
    expect(listRequests().at(-1)?.has('after')).toBe(false);
    expect(listRequests().at(-1)?.get('per_page')).toBe('100');
  });

  it('takes a Strava link pasted outside the search field and shows only that activity', async () => {
    stravaAnswers({ 1: [activity(1), activity(2)] });
    const host = await open();
    const paste = new Event('paste', { bubbles: true }) as Event & { clipboardData: unknown };
    paste.clipboardData = { getData: () => ' https://www.strava.com/activities/424242 ' };
    act(() => host.querySelector('.strava-picker-foot')!.dispatchEvent(paste));
    await flush();
    expect((host.querySelector('input[type=search]') as HTMLInputElement).value).toBe('https://www.strava.com/activities/424242');
    expect(host.textContent).toContain('Strava link detected, filters skipped');
    expect([...host.querySelectorAll('.strava-row-name')].map((n) => n.textContent)).toEqual(['Ride 424242']);
  });

  it('shows a lookup failure in the list', async () => {
    stravaAnswers({ 1: [activity(1)] }, (path) => (path === '/v1/strava/activities/99999' ? { status: 403, body: { error: 'not_yours' } } : null));
    const host = await open();
    const search = host.querySelector('input[type=search]') as HTMLInputElement;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(search, 'strava.com/activities/99999');
      search.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await flush();
    expect(host.querySelector('.strava-list [role=alert]')?.textContent).toBe(
      "This isn't one of your activities. Strava only lets Tessaloom read the linked account's.");
  });
});

describe('start screen', () => {
  it('shows the picker in its card once linked, goes back to the choices, and closes an open dialog meanwhile', async () => {
    stravaAnswers({ 1: [activity(1)] });
    act(() => useStrava.getState().open('picker'));
    const host = render(<><EmptyCanvasStart /><StravaDialogHost /></>);
    await flush();
    expect(host.querySelector('.start-card [aria-label="Back to all import options"]')).not.toBeNull();
    expect(useStrava.getState()).toMatchObject({ startPicker: true, dialog: null });
    act(() => (host.querySelector('[aria-label="Back to all import options"]') as HTMLButtonElement).click());
    expect(host.textContent).toContain('Start with your activity data');
    expect(useStrava.getState().startPicker).toBe(false);
    act(() => [...host.querySelectorAll('.start-choice')].find((b) => b.textContent?.includes('From Strava'))!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(host.querySelector('.start-card .strava-picker')).not.toBeNull();
  });
});
