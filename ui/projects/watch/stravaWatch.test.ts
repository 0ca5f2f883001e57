// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';

const savedDrafts: unknown[] = [];
vi.mock('../../app/commands', async (original) => ({
  ...(await original<typeof import('../../app/commands')>()),
  saveDraft: async (draft: unknown) => {
    savedDrafts.push(draft);
    return null;
  },
}));

import { useStrava } from '../../app/account/accountServices';
import { bestOverlap } from '../../services/strava/stravaTrack';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { WatchFile } from '../../telemetry/watchScan';
import type { DraftEnv } from './createDraft';
import { type StravaActivity, type StravaWatchSource, provideStravaWatchSource, watchStravaForVideos } from './stravaWatch';
import { STRAVA_WATCH_KEY } from './watchPrefs';
import { useWatchFolder } from './watchStore';

const START = 1_750_000_000;
const MINUTE = 60_000;
const iso = (unix: number) => new Date(unix * 1000).toISOString();
const ride = (id: number, start: number): StravaActivity => ({ id, name: `Ride ${id}`, start_date: iso(start), elapsed_time: 3600 });

let pages: StravaActivity[][];
let queries: { after: number; before: number; page: number; perPage: number }[];
const clock = { t: START * 1000 };
const env: DraftEnv = {
  parse: async () => makeTrack(series(3601, 1, () => ({ speed: 8 })), { name: 'Ride', startUnix: START, sport: 'cycling' }),
  timeSpan: async (path) => (path.includes('late') ? [START + 600, 120] : [START - 30 * 86_400, 120]),
  profiles: () => [],
  lastProfileId: () => null,
  now: () => clock.t,
  random: () => 0.5,
};
const clip = (path: string, ageMs = 5 * MINUTE): WatchFile => ({ path, size: 1, mtimeMs: clock.t - ageMs });

beforeEach(() => {
  localStorage.clear();
  savedDrafts.length = 0;
  queries = [];
  pages = [[]];
  clock.t = START * 1000;
  useWatchFolder.setState({ drafts: [], toast: null, error: null });
  useStrava.setState({ status: { configured: true, linked: true } });
  provideStravaWatchSource({
    listActivities: async (query) => {
      queries.push(query);
      return pages[query.page - 1] ?? [];
    },
    bestOverlap: bestOverlap as StravaWatchSource['bestOverlap'],
  });
});

describe('Strava drafts for new clips of the watched folder', () => {
  it('only records the clips already there when watching begins', async () => {
    await watchStravaForVideos('/w', [clip('/w/old.mp4'), clip('/w/fresh.mov', 10_000)], env);
    expect(queries).toEqual([]);
    expect(JSON.parse(localStorage.getItem(STRAVA_WATCH_KEY)!)).toEqual({ dir: '/w', seen: ['/w/old.mp4'], tries: {} });
  });

  it('asks about a clip without an activity every ten minutes for a day, then gives up', async () => {
    await watchStravaForVideos('/w', [], env);
    const files = [clip('/w/lonely.mp4')];
    const first = clock.t;
    await watchStravaForVideos('/w', files, env);
    clock.t += 9 * MINUTE;
    await watchStravaForVideos('/w', files, env);
    expect(queries).toHaveLength(1);
    clock.t += 2 * MINUTE;
    await watchStravaForVideos('/w', files, env);
    expect(queries).toHaveLength(2);
    expect(JSON.parse(localStorage.getItem(STRAVA_WATCH_KEY)!).tries['/w/lonely.mp4']).toEqual({ first, last: clock.t });
    clock.t = first + 86_400_000 + 1;
    await watchStravaForVideos('/w', files, env);
    expect(queries).toHaveLength(2);
    expect(JSON.parse(localStorage.getItem(STRAVA_WATCH_KEY)!)).toEqual({ dir: '/w', seen: ['/w/lonely.mp4'], tries: {} });
  });

  it('makes a draft from the overlapping activity with one request for the first page', async () => {
    await watchStravaForVideos('/w', [], env);
    const full = Array.from({ length: 100 }, (_, i) => ride(100 + i, START - 5 * 86_400 + i * 3600));
    pages = [[...full.slice(0, 99), ride(7, START)], [ride(8, START + 300)]];
    await watchStravaForVideos('/w', [clip('/w/late.mp4')], env);
    expect(queries).toEqual([{ after: START + 600 - 86_400, before: START + 720 + 86_400, page: 1, perPage: 100 }]);
    expect(savedDrafts).toHaveLength(1);
    expect(useWatchFolder.getState().drafts[0]).toMatchObject({ activityPath: 'strava:7', videoPath: '/w/late.mp4' });
    expect(useWatchFolder.getState().toast).toBe(useWatchFolder.getState().drafts[0]);
    expect(JSON.parse(localStorage.getItem(STRAVA_WATCH_KEY)!)).toEqual({ dir: '/w', seen: ['/w/late.mp4'], tries: {} });
  });
});
