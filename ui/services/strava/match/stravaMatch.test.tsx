// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  (window as unknown as { __TESSALOOM_NATIVE__: object }).__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app' };
});

// Every clip of these tests was recorded at CLIP_START for ten minutes.
const CLIP_START = 1_714_557_600; // 2024-05-01T10:00:00Z
vi.mock('../../../app/bridge/core', async (original) => {
  const real = await original<typeof import('../../../app/bridge/core')>();
  return {
    ...real,
    invoke: vi.fn(async (cmd: string) => (cmd === 'video_time_span' ? [CLIP_START, 600] : null)),
  };
});

import { provideAccountServices, resetStrava, useStrava, useStravaPrefs } from '../../../app/account/accountServices';
import { useAppStore } from '../../../app/store';
import { clearStravaTrackCache, fetchStravaTrack, saveActivity } from '../stravaApi';
import { StravaMatchPrompt } from './StravaMatchPrompt';
import { useStravaVideoMatch } from './useStravaVideoMatch';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
provideAccountServices({
  fetchStravaTrack,
  async saveActivity(id) {
    await saveActivity(id);
    return true;
  },
});

const iso = (unix: number) => new Date(unix * 1000).toISOString();
// Starts ten minutes before the clip and runs an hour: it covers the clip.
const covering = { id: 7, name: 'Col ride', sport_type: 'Ride', start_date: iso(CLIP_START - 600), elapsed_time: 3600, moving_time: 3500, distance: 42_000 };
const earlier = { id: 8, name: 'Commute', sport_type: 'Ride', start_date: iso(CLIP_START - 7 * 3600), elapsed_time: 1800, distance: 9_000 };

type Answer = { status?: number; body: unknown };
let activities: unknown[] = [];
let answer: (path: string, init: RequestInit) => Answer | null = () => null;
const requests: { path: string; method: string; body?: string }[] = [];

function Frame() {
  useStravaVideoMatch();
  return <StravaMatchPrompt />;
}

let root: Root | null = null;
let host: HTMLElement;
let clipCount = 0;
const flush = () => act(async () => {
  for (let i = 0; i < 6; i++) await new Promise((r) => setTimeout(r, 0));
});
const button = (label: string) => [...host.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement | undefined;
const listRequests = () => requests.filter((r) => r.path.startsWith('/v1/strava/activities?'));
const prompt = () => host.querySelector('.strava-match');
async function addClip(): Promise<string> {
  const path = `/clips/clip${++clipCount}.mov`;
  act(() => useAppStore.getState().setProject({ videoPath: path }));
  await flush();
  return path;
}

beforeEach(() => {
  requests.length = 0;
  activities = [covering, earlier];
  answer = () => null;
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
    const path = url.replace(/^.*__account/, '');
    requests.push({ path, method: init.method ?? 'GET', body: init.body as string | undefined });
    const custom = answer(path, init);
    if (custom) return new Response(JSON.stringify(custom.body), { status: custom.status ?? 200 });
    if (path.startsWith('/v1/strava/activities?')) return new Response(JSON.stringify({ activities }));
    if (path === '/v1/strava/activities/7') return new Response(JSON.stringify({ activity: covering }));
    if (path === '/v1/strava/activities/7/streams') {
      const time = Array.from({ length: 3601 }, (_, i) => i);
      return new Response(JSON.stringify({ streams: { time, velocity_smooth: time.map(() => 8) } }));
    }
    if (path === '/v1/strava/saved') return new Response('{}');
    return new Response(JSON.stringify({ error: 'not_found' }), { status: 404 });
  });
  useAppStore.getState().resetProject();
  useStrava.setState({ status: { configured: true, linked: true, athlete: { name: 'Ada' } } });
  useStravaPrefs.getState().set({ suggest: true });
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root!.render(<Frame />));
});
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
  resetStrava();
  clearStravaTrackCache();
  vi.unstubAllGlobals();
});

describe('the clip-match offer', () => {
  it('offers the activity that covers a clip just added, asking a day either side of it', async () => {
    await addClip();
    const query = new URLSearchParams(listRequests()[0].path.split('?')[1]);
    expect([query.get('after'), query.get('before'), query.get('per_page')]).toEqual(
      [String(CLIP_START - 86_400), String(CLIP_START + 600 + 86_400), '100']);
    expect(useStrava.getState().match?.id).toBe(7);
    expect(prompt()?.textContent).toContain('This clip matches a Strava activity');
    expect(prompt()?.textContent).toContain('Col ride');
    expect(prompt()?.textContent).toContain('42.0 km');
    // While a picker shows, it marks the match itself.
    act(() => useStrava.setState({ startPicker: true }));
    expect(prompt()).toBeNull();
    act(() => useStrava.setState({ startPicker: false }));
    expect(prompt()).not.toBeNull();
  });

  it.each([
    ['no activity overlaps the clip', () => { activities = [earlier]; }],
    ['the activity list fails', () => { answer = (p) => (p.startsWith('/v1/strava/activities?') ? { status: 429, body: { error: 'rate_limited' } } : null); }],
    ['Strava is not linked', () => useStrava.setState({ status: { configured: true, linked: false } })],
  ])('offers nothing when %s', async (_, arrange) => {
    act(arrange);
    await addClip();
    expect(useStrava.getState().match).toBeNull();
    expect(prompt()).toBeNull();
  });

  it('neither looks nor offers with the suggestion switched off, and withdraws an offer when it is switched off', async () => {
    act(() => useStravaPrefs.getState().set({ suggest: false }));
    await addClip();
    expect(listRequests()).toHaveLength(0);
    expect(prompt()).toBeNull();

    act(() => useStravaPrefs.getState().set({ suggest: true }));
    await addClip();
    expect(prompt()).not.toBeNull();
    act(() => useStravaPrefs.getState().set({ suggest: false }));
    expect(useStrava.getState().match).toBeNull();
    expect(prompt()).toBeNull();
    expect(JSON.parse(localStorage.getItem('overlay.stravaPrefs')!)).toEqual({ suggest: false, watch: true });
  });

  it('stays dismissed for that clip, and asks again for the next one', async () => {
    await addClip();
    act(() => button('Not now')!.click());
    expect(prompt()).toBeNull();
    act(() => useAppStore.setState({ importing: true }));
    act(() => useAppStore.setState({ importing: false }));
    await flush();
    expect(listRequests()).toHaveLength(1);
    expect(prompt()).toBeNull();
    await addClip();
    expect(listRequests()).toHaveLength(2);
    expect(prompt()).not.toBeNull();
  });

  it('asks nothing for the clip of an opened project, and drops the offer when the clip goes', async () => {
    act(() => useAppStore.setState((s) => ({ projectGen: s.projectGen + 1, project: { ...s.project, videoPath: '/clips/opened.mov' } })));
    await flush();
    expect(listRequests()).toHaveLength(0);
    await addClip();
    expect(prompt()).not.toBeNull();
    act(() => useAppStore.getState().resetProject());
    expect(prompt()).toBeNull();
  });

  it('does not offer an activity the project already has', async () => {
    act(() => useAppStore.getState().addSource({ id: 's1', filePath: 'strava:7', track: { name: 'x', source: 'strava', duration: 0, sampleCount: 0, availableFields: [], stats: [], samples: [] }, offsetSec: 0, stretch: 1 }));
    await addClip();
    expect(listRequests()).toHaveLength(1);
    expect(prompt()).toBeNull();
  });

  it('imports the accepted activity as a source synced to the clip and saves it to the account', async () => {
    await addClip();
    await act(async () => button('Import and sync to clip')!.click());
    await flush();
    const source = useAppStore.getState().sources.find((x) => x.filePath === 'strava:7');
    expect(source).toMatchObject({ offsetSec: -600, stretch: 1 });
    expect(source?.track).toMatchObject({ source: 'strava', name: 'Col ride', startUnix: CLIP_START - 600, duration: 3600 });
    expect(requests.find((r) => r.path === '/v1/strava/saved' && r.method === 'POST')?.body).toBe('{"id":"7"}');
    expect(useStrava.getState().match).toBeNull();
    expect(prompt()).toBeNull();
  });

  it('keeps the offer open with the reason when the import fails', async () => {
    answer = (p) => (p === '/v1/strava/activities/7/streams' ? { status: 503, body: { error: 'strava_busy' } } : null);
    await addClip();
    await act(async () => button('Import and sync to clip')!.click());
    await flush();
    expect(prompt()?.querySelector('[role=alert]')?.textContent).toBe('Strava is busy right now. Try again in a few minutes.');
    expect(useAppStore.getState().sources).toHaveLength(0);
    expect(useStrava.getState().match?.id).toBe(7);
  });
});
