// New clips of the watched folder matched against the user's Strava
// activities. The account work provides the activity source; without it
// (Strava not there) this does nothing.
import { stravaReady, useStravaPrefs } from '../../app/account/accountServices';
import { saveDraft } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { isVideoPath } from '../../telemetry/sync';
import type { WatchFile } from '../../telemetry/watchScan';
import { type DraftEnv, createDraft, liveDraftEnv } from './createDraft';
import { STRAVA_WATCH_KEY, readJsonPref, writeJsonPref } from './watchPrefs';
import { putDraftFirst, useWatchFolder } from './watchStore';

export interface StravaActivity {
  id: string | number;
  name: string;
  start_date: string;
  elapsed_time?: number;
  moving_time?: number;
}

export interface StravaWatchSource {
  listActivities(query: { after: number; before: number; page: number; perPage: number }): Promise<StravaActivity[]>;
  bestOverlap(video: { path: string; start: number; dur: number }, activities: readonly StravaActivity[]): StravaActivity | null;
}

let source: StravaWatchSource | null = null;

export function provideStravaWatchSource(next: StravaWatchSource | null): void {
  source = next;
}

interface StravaWatchState {
  dir: string;
  seen: string[];
  tries: Record<string, { first: number; last: number }>;
}

const DAY_MS = 86_400_000;
const RETRY_MS = 600_000;
const SETTLED_MS = 60_000;
const PER_PAGE = 100;

function validState(value: unknown, dir: string): value is StravaWatchState {
  const v = value as Partial<StravaWatchState> | null;
  return !!v && v.dir === dir && Array.isArray(v.seen) && !!v.tries && typeof v.tries === 'object';
}

export async function watchStravaForVideos(dir: string, files: readonly WatchFile[], env: DraftEnv = liveDraftEnv): Promise<void> {
  if (!source || !useStravaPrefs.getState().watch || !stravaReady()) return;
  const now = env.now();
  const candidates = files.filter((f) => isVideoPath(f.path) && now - f.mtimeMs > SETTLED_MS);
  const stored = readJsonPref(STRAVA_WATCH_KEY);
  if (!validState(stored, dir)) {
    writeJsonPref(STRAVA_WATCH_KEY, { dir, seen: candidates.map((f) => f.path), tries: {} });
    return;
  }
  const present = new Set(files.map((f) => f.path));
  const state: StravaWatchState = { dir, seen: stored.seen.filter((p) => present.has(p)), tries: { ...stored.tries } };
  const seen = new Set(state.seen);
  const drafts = () => useWatchFolder.getState().drafts;
  const videos: { path: string; start: number; dur: number }[] = [];
  for (const file of candidates) {
    if (seen.has(file.path)) continue;
    const tried = state.tries[file.path];
    if (drafts().some((d) => d.videoPath === file.path) || (tried && now - tried.first > DAY_MS)) {
      seen.add(file.path);
      delete state.tries[file.path];
      continue;
    }
    if (tried && now - tried.last < RETRY_MS) continue;
    const span = await env.timeSpan(file.path).catch(() => null);
    if (span && span[1] > 0) videos.push({ path: file.path, start: span[0], dur: span[1] });
  }
  const save = () => writeJsonPref(STRAVA_WATCH_KEY, { ...state, seen: [...seen] });
  if (videos.length === 0) return save();
  const after = Math.min(...videos.map((v) => v.start)) - 86_400;
  const before = Math.max(...videos.map((v) => v.start + v.dur)) + 86_400;
  const activities = await source.listActivities({ after, before, page: 1, perPage: PER_PAGE });
  for (const video of videos) {
    const activity = source.bestOverlap(video, activities);
    if (!activity) {
      state.tries[video.path] = { first: state.tries[video.path]?.first ?? now, last: now };
      continue;
    }
    seen.add(video.path);
    delete state.tries[video.path];
    const path = `strava:${activity.id}`;
    if (drafts().some((d) => d.activityPath === path)) continue;
    try {
      const draft = await createDraft(path, files, env);
      await saveDraft(draft);
      putDraftFirst(draft);
      useWatchFolder.setState({ toast: draft });
    } catch (error) {
      useWatchFolder.setState({ error: `${activity.name}: ${errorText(error)}` });
    }
  }
  save();
}
