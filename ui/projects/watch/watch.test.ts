// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Profile } from '../../app/store/projectModel';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { Track } from '../../telemetry/track';
import type { WatchFile } from '../../telemetry/watchScan';
import { chooseProfile } from './createDraft';
import { clockShiftNote } from './draftTexts';
import { type ScanEnv, resetVideoSignature, scanWatchFolder } from './scanWatchFolder';
import { WATCH_POLL_MS, startWatchPolling } from './useWatchFolderPolling';
import { type Draft, useWatchFolder } from './watchStore';

const profile = (id: string, activity?: Profile['activity'], builtin = true): Profile => ({ id, name: id, activity, builtin, gauges: [] });

describe('the profile of a draft', () => {
  const list = [profile('walk', 'walker'), profile('ride', 'cyclist'), profile('mine', 'runner', false), profile('any', 'custom', false)];
  it.each([
    ['mine', null, 'mine'],
    ['mine', 'runner', 'mine'],
    ['mine', 'cyclist', 'ride'],
    ['any', 'cyclist', 'any'],
    ['mine', 'carMoto', 'mine'],
    [null, 'cyclist', 'ride'],
    [null, null, 'walk'],
    ['gone', 'carMoto', 'walk'],
  ])('last %s, guess %s → %s', (last, guess, expected) => expect(chooseProfile(list, last, guess)?.id).toBe(expected));
});

it.each([[undefined, ''], [0, ''], [2, ' · clock \u22122 h'], [-1, ' · clock +1 h'], [5.5, ' · clock \u22125.5 h']])(
  'clock note of %s', (hours, note) => expect(clockShiftNote(hours)).toBe(note));

// A ride starting at a known instant, and a folder whose clips the fake answers.
const START = 1_750_000_000;
const ride = (startUnix?: number): Track =>
  makeTrack(series(601, 1, (i) => ({ speed: 8, lat: 45 + i * 1e-5, lon: 7 })), { name: 'Morning ride', startUnix, sport: 'cycling' });

function fakeEnv(now: { t: number }, scans: WatchFile[][], spans: Record<string, [number, number]>, tracks: Record<string, Track | Error>) {
  const saved: Draft[] = [];
  const env: ScanEnv = {
    scan: async () => {
      const next = scans.length > 1 ? scans.shift()! : scans[0];
      if (next instanceof Error) throw next;
      return next;
    },
    save: async (d) => saved.push(d),
    strava: async () => undefined,
    parse: async (p) => {
      const t = tracks[p];
      if (!t) throw new Error('no such file');
      if (t instanceof Error) throw t;
      return t;
    },
    timeSpan: async (p) => spans[p] ?? null,
    profiles: () => [profile('ride', 'cyclist')],
    lastProfileId: () => null,
    now: () => now.t,
    random: () => 0.123456,
  };
  return { env, saved };
}

describe('scanning the watched folder', () => {
  beforeEach(() => {
    localStorage.clear();
    resetVideoSignature();
    useWatchFolder.setState({ drafts: [], toast: null, error: null, scanError: null });
  });

  it('drafts a copied FIT file once its size settles, with the overlapping clip synced and trimmed', async () => {
    const now = { t: START * 1000 + 3_600_000 };
    const old = { path: '/w/old.fit', size: 10, mtimeMs: 0 };
    const fit = { path: '/w/ride.FIT', size: 500, mtimeMs: now.t };
    const clip = { path: '/w/GX010001.MP4', size: 9, mtimeMs: now.t };
    const { env, saved } = fakeEnv(now, [[old], [old, fit, clip], [old, fit, clip]],
      { '/w/GX010001.MP4': [START + 100, 120] }, { '/w/ride.FIT': ride(START), '/w/old.fit': ride(START) });
    await scanWatchFolder('/w', env);
    await scanWatchFolder('/w', env);
    expect(saved).toHaveLength(0);
    await scanWatchFolder('/w', env);
    expect(saved).toHaveLength(1);
    const draft = saved[0];
    expect(draft).toMatchObject({ name: 'Morning ride', activity: 'cyclist', activityPath: '/w/ride.FIT', videoPath: '/w/GX010001.MP4' });
    expect(draft.id).toMatch(/^draft_[0-9a-z]+_4fzy$/);
    expect(draft.file.sources).toEqual([{ id: `src_${draft.id}`, filePath: '/w/ride.FIT', offsetSec: -100, stretch: 1 }]);
    expect(draft.file.project).toMatchObject({ name: 'Morning ride', videoPath: '/w/GX010001.MP4', inPoint: 0, outPoint: 120 });
    expect(draft.file).toMatchObject({ duration: 120, activeProfileId: 'ride' });
    expect(useWatchFolder.getState().toast?.id).toBe(draft.id);
  });

  it('a failing file shows its name and error and the scan goes on', async () => {
    const now = { t: 10_000_000 };
    const bad = { path: '/w/broken.fit', size: 5, mtimeMs: 0 };
    const good = { path: '/w/walk.gpx', size: 5, mtimeMs: 0 };
    const { env, saved } = fakeEnv(now, [[], [good, bad]], {}, { '/w/broken.fit': new Error('truncated FIT header'), '/w/walk.gpx': ride() });
    await scanWatchFolder('/w', env);
    await scanWatchFolder('/w', env);
    expect(saved.map((d) => d.activityPath)).toEqual(['/w/walk.gpx']);
    expect(saved[0].videoPath).toBeUndefined();
    expect(useWatchFolder.getState().error).toBe('broken.fit: truncated FIT header');
  });

  it('a clip copied in later attaches to a recent draft when the clips change', async () => {
    const now = { t: START * 1000 };
    const fit = { path: '/w/ride.fit', size: 5, mtimeMs: 0 };
    const clip = { path: '/w/late.mov', size: 7, mtimeMs: 0 };
    const { env, saved } = fakeEnv(now, [[], [fit], [fit], [fit, clip]], { '/w/late.mov': [START + 30, 60] }, { '/w/ride.fit': ride(START) });
    await scanWatchFolder('/w', env);
    await scanWatchFolder('/w', env);
    await scanWatchFolder('/w', env);
    expect(saved).toHaveLength(1);
    await scanWatchFolder('/w', env);
    expect(saved).toHaveLength(2);
    expect(saved[1]).toMatchObject({ id: saved[0].id, videoPath: '/w/late.mov' });
    expect(useWatchFolder.getState().drafts[0].videoPath).toBe('/w/late.mov');
  });
});

describe('polling', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('scans at once and every 30 s, never two at a time, and keeps polling after a failure', async () => {
    let calls = 0;
    let release!: () => void;
    const scan = () => {
      calls++;
      if (calls === 1) return new Promise<void>((r) => (release = r));
      return Promise.reject(new Error('No such file or directory'));
    };
    const stop = startWatchPolling('/media/card/DCIM', scan);
    expect(calls).toBe(1);
    await vi.advanceTimersByTimeAsync(WATCH_POLL_MS * 2);
    expect(calls).toBe(1);
    release();
    await vi.advanceTimersByTimeAsync(WATCH_POLL_MS);
    expect(calls).toBe(2);
    expect(useWatchFolder.getState().scanError).toBe("Can't read DCIM (No such file or directory) — still watching, will retry.");
    await vi.advanceTimersByTimeAsync(WATCH_POLL_MS);
    expect(calls).toBe(3);
    stop();
    await vi.advanceTimersByTimeAsync(WATCH_POLL_MS * 3);
    expect(calls).toBe(3);
  });
});
