// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  (window as unknown as { __TESSALOOM_NATIVE__: object }).__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app' };
});
import { removePref, useAppStore } from '../../app/store';
import { secretWritesSettled } from '../../app/store/secrets';
import { createGauge } from '../../gauges/model/gaugeFactory';
import { SESSION_EXPIRED, completeSignIn, endSession, resetSessionForTests, setSessionToken } from '../session';
import { PublishDialog } from './PublishDialog';
import { PUBLISHED_KEY, existingListing, followSavedProjects, forgetLastPublishedForTests, publishedKey, rememberPublished } from './publishedListings';
import { publishProfile } from './publishRequest';
import { TEMPLATE_TOO_LARGE, publishTemplate } from './publishTemplate';
import { type ThumbCanvas, fitThumbnail, publishThumbnailSize } from './publishThumbnail';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

function serve(answer: (body: Record<string, unknown>) => Response) {
  const sent: Record<string, unknown>[] = [];
  vi.stubGlobal('fetch', vi.fn(async (url: string, init: RequestInit) => {
    if (url.includes('/__cmd/')) return json(200, null);
    const body = JSON.parse(String(init.body ?? '{}')) as Record<string, unknown>;
    sent.push(body);
    return answer(body);
  }));
  return sent;
}

const visible = createGauge('speedometer', 'metric', { variant: 'mini' });
const hidden = { ...createGauge('heartRate', 'metric', { variant: 'mini' }), visible: false };

beforeEach(() => {
  resetSessionForTests();
  forgetLastPublishedForTests();
  removePref(PUBLISHED_KEY);
  serve(() => json(200, {}));
  completeSignIn('tok-a', 'a@x.io');
  useAppStore.setState({
    gauges: [visible, hidden], sources: [], profiles: [], activeProfileId: null,
    projectPath: '/p/ride.overlay.json', duration: 60, publishOpen: true,
  });
});
afterEach(async () => {
  await secretWritesSettled();
  setSessionToken(null);
  vi.unstubAllGlobals();
});

describe('publishProfile', () => {
  it.each([
    [json(200, { id: 7, url: 'https://g/7', thumbDropped: true }), { id: '7', url: 'https://g/7', thumbDropped: true }],
    [json(200, { id: 'x', url: 'https://g/x', thumbDropped: 'yes' }), { id: 'x', url: 'https://g/x', thumbDropped: false }],
    [json(403, { code: 'username_required', error: 'no username' }), 'Pick a username on your account page first'],
    [json(429, { error: 'rate_limited' }), 'Too many publishes — try again in an hour'],
    [json(422, { error: 'template has no gauges' }), 'template has no gauges'],
    [json(500, { message: 'boom' }), 'publish failed (500)'],
    [json(200, { id: 'x' }), 'publish failed (200)'],
    [new Response('<html>', { status: 502 }), 'publish failed (502)'],
    [json(503, { error: 'Publishing to the gallery needs the Tessaloom online service, and none is configured on this machine.' }),
      'Publishing to the gallery needs the Tessaloom online service, and none is configured on this machine.'],
  ])('answer %#', async (response, expected) => {
    serve(() => response.clone());
    const outcome = publishProfile({ localId: 'l', activity: 'runner', template: {} });
    if (typeof expected === 'string') await expect(outcome).rejects.toThrow(expected);
    else await expect(outcome).resolves.toEqual(expected);
  });

  it('a 401 ends the session with the expired notice and fails with the same text', async () => {
    serve(() => json(401, { error: 'unauthorized' }));
    await expect(publishProfile({ localId: 'l', activity: 'runner', template: {} })).rejects.toThrow(SESSION_EXPIRED);
    const s = useAppStore.getState();
    expect([s.signedIn, s.authNotice, s.publishOpen]).toEqual([false, SESSION_EXPIRED, false]);
  });
});

describe('listings', () => {
  it.each([
    ['A@X.io ', '/p/a.overlay.json', 'builtin.runner', 'a@x.io|/p/a.overlay.json|builtin.runner'],
    ['a@x.io', null, 'user.g_1', 'a@x.io||user.g_1'],
    ['a@x.io', null, 'builtin.runner', null],
    ['a@x.io', null, null, null],
    ['', '/p/a.overlay.json', null, null],
    [null, '/p/a.overlay.json', null, null],
  ])('publishedKey(%j, %j, %j)', (email, path, profile, key) => {
    expect(publishedKey(email, path, profile)).toBe(key);
  });

  it('an unsaved project keeps its listing once saved; an older plain-text entry still counts', () => {
    const stop = followSavedProjects();
    useAppStore.setState({ projectPath: null });
    rememberPublished({ localId: 'l1', name: 'Ride', description: '' });
    expect(existingListing()?.localId).toBe('l1');
    useAppStore.setState({ projectPath: '/p/new.overlay.json' });
    forgetLastPublishedForTests();
    expect(existingListing()).toEqual({ localId: 'l1', name: 'Ride', description: '' });
    localStorage.setItem(PUBLISHED_KEY, JSON.stringify({ 'a@x.io|/p/old.overlay.json|': 'l0' }));
    useAppStore.setState({ projectPath: '/p/old.overlay.json' });
    expect(existingListing()).toEqual({ localId: 'l0' });
    stop();
  });
});

describe('template and thumbnail', () => {
  it('holds the visible gauges without ids, the frame, and a description only when given', () => {
    const frame = { width: 1920, height: 1080, duration: 60, unitSystem: 'metric' as const };
    const made = publishTemplate({ name: 'Ride', description: '', activity: 'cyclist', gauges: [visible, hidden], frame });
    expect(made.ok).toBe(true);
    const template = (made as { template: { meta: object; gauges: { id?: string; kind: string }[]; frame: object } }).template;
    expect(template.meta).toEqual({ name: 'Ride', activity: 'cyclist' });
    expect(template.gauges.map((g) => [g.kind, 'id' in g])).toEqual([['speedometer', false]]);
    expect(template.frame).toEqual(frame);
    const image = { ...visible, title: 'x'.repeat(600_000) };
    expect(publishTemplate({ name: 'R', description: '', activity: 'cyclist', gauges: [image], frame }))
      .toEqual({ ok: false, error: TEMPLATE_TOO_LARGE });
  });

  it.each([
    [3840, 2160, 900, 506],
    [640, 480, 640, 480],
    [0, 0, 900, 506],
    [1080, 0, 900, 506],
  ])('a %ix%i frame gives a %ix%i thumbnail', (w, h, tw, th) => {
    expect(publishThumbnailSize(w, h)).toEqual({ width: tw, height: th });
  });

  const canvasOf = (width: number, height: number, url: (w: number) => string): ThumbCanvas & { tried: number[] } => {
    const tried: number[] = [];
    const make = (w: number, h: number): ThumbCanvas & { tried: number[] } => ({
      width: w, height: h, tried, toDataURL() { tried.push(this.width); return url(this.width); },
    });
    return make(width, height);
  };
  const shrink = (from: ThumbCanvas & { tried: number[] }, w: number, h: number) =>
    ({ ...from, width: w, height: h });

  it('shrinks by 75 % until the picture fits, else gives up below 200 pixels', () => {
    const big = 'data:image/webp;base64,' + 'A'.repeat(800_000);
    const small = 'data:image/png;base64,AAAA';
    const fits = canvasOf(900, 506, (w) => (w > 600 ? big : small));
    expect(fitThumbnail(fits, shrink)).toBe(small);
    expect(fits.tried).toEqual([900, 675, 506]);
    const never = canvasOf(900, 506, () => big);
    expect(fitThumbnail(never, shrink)).toBe('too-large');
    expect(never.tried).toEqual([900, 675, 506, 380, 285, 214]);
    expect(fitThumbnail(canvasOf(150, 100, () => small), shrink)).toBe('too-large');
    expect(fitThumbnail(canvasOf(900, 506, () => 'data:,'), shrink)).toBeNull();
  });
});

describe('PublishDialog', () => {
  let root: Root | null = null;
  const open = () => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    root = createRoot(host);
    act(() => root!.render(<PublishDialog />));
    return host;
  };
  const closeDialog = () => {
    act(() => root?.unmount());
    document.body.innerHTML = '';
  };
  afterEach(closeDialog);
  const flush = () => act(async () => { for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0)); });
  const button = (host: HTMLElement, label: string) =>
    [...host.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement;
  const type = (input: HTMLInputElement, text: string) => act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });

  it('publishes, then offers to update the listing, sending neither field when unchanged; another account gets a new one', async () => {
    const sent = serve(() => json(200, { id: 'l1', url: 'https://gallery.example/l1' }));
    let host = open();
    await flush();
    type(host.querySelector('input[type=text]')!, '  Morning ride ');
    act(() => button(host, 'Publish').click());
    await flush();
    expect(host.textContent).toContain('Published!');
    expect(host.textContent).toContain('https://gallery.example/l1');
    const first = sent[0];
    expect(Object.keys(first).sort()).toEqual(['activity', 'localId', 'name', 'template']);
    expect([first.name, first.activity]).toEqual(['Morning ride', 'carMoto']);
    closeDialog();

    host = open();
    await flush();
    const box = host.querySelector<HTMLInputElement>('input[type=checkbox]')!;
    expect(box).not.toBeNull();
    act(() => box.click());
    expect(host.querySelector<HTMLInputElement>('input[type=text]')!.value).toBe('Morning ride');
    act(() => button(host, 'Publish').click());
    await flush();
    expect(sent[1].localId).toBe(first.localId);
    expect(['name', 'description'].filter((k) => k in sent[1])).toEqual([]);
    closeDialog();

    // Another account opens the same saved project.
    endSession('Your session expired — sign in again');
    completeSignIn('tok-b', 'b@x.io');
    useAppStore.setState({ gauges: [visible], projectPath: '/p/ride.overlay.json' });
    host = open();
    await flush();
    expect(host.querySelector('input[type=checkbox]')).toBeNull();
  });

  it('refuses an empty name and a project without visible gauges before sending anything', async () => {
    const sent = serve(() => json(200, { id: 'l', url: 'https://g/l' }));
    let host = open();
    await flush();
    type(host.querySelector('input[type=text]')!, '   ');
    act(() => button(host, 'Publish').click());
    expect(host.querySelector('[role=alert]')?.textContent).toBe('Give your overlay a name.');
    closeDialog();
    useAppStore.setState({ gauges: [hidden] });
    host = open();
    await flush();
    expect(host.textContent).toContain('No preview — add a gauge first');
    act(() => button(host, 'Publish').click());
    expect(host.querySelector('[role=alert]')?.textContent).toBe('Add at least one gauge before publishing.');
    expect(sent).toEqual([]);
  });

  it('shows the account page button when the service wants a username, and stays open', async () => {
    serve(() => json(403, { code: 'username_required' }));
    const host = open();
    await flush();
    act(() => button(host, 'Publish').click());
    await flush();
    expect(host.querySelector('[role=alert]')?.textContent).toContain('Pick a username on your account page first');
    expect(button(host, 'Open account page')).toBeDefined();
    expect(button(host, 'Publish').disabled).toBe(false);
  });
});
