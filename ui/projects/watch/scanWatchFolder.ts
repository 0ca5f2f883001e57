// One scan of the watched folder: new activity files become drafts, and
// recent drafts without a clip look for one when the folder's clips changed.
import { saveDraft, scanWatchDir } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { isVideoPath } from '../../telemetry/sync';
import { type WatchFile, type WatchState, advanceWatchScan } from '../../telemetry/watchScan';
import { fileName } from '../naming';
import { type DraftEnv, attachVideoToDraft, createDraft, liveDraftEnv, matchVideoForTrack } from './createDraft';
import { watchStravaForVideos } from './stravaWatch';
import { WATCH_STATE_KEY, readJsonPref, writeJsonPref } from './watchPrefs';
import { type Draft, putDraftFirst, replaceDraft, useWatchFolder } from './watchStore';

export interface ScanEnv extends DraftEnv {
  scan(dir: string): Promise<WatchFile[]>;
  save(draft: Draft): Promise<unknown>;
  strava(dir: string, files: readonly WatchFile[]): Promise<void>;
}

export const liveScanEnv: ScanEnv = {
  ...liveDraftEnv,
  scan: (dir) => scanWatchDir(dir),
  save: (draft) => saveDraft(draft),
  strava: (dir, files) => watchStravaForVideos(dir, files),
};

const DRAFT_VIDEO_WINDOW_MS = 86_400_000;

// Kept for the page's lifetime only, so the first scan after start always
// looks for clips for recent drafts.
let lastSignature: string | null = null;

export function resetVideoSignature(): void {
  lastSignature = null;
}

export function videoSignature(dir: string, files: readonly WatchFile[]): string {
  const pairs = files.filter((f) => isVideoPath(f.path)).map((f) => `${f.path}:${f.size}`).sort();
  return [dir, ...pairs].join('|');
}

export async function scanWatchFolder(dir: string, env: ScanEnv = liveScanEnv): Promise<void> {
  const files = await env.scan(dir);
  useWatchFolder.setState({ scanError: null });
  const { state, ready } = advanceWatchScan(readJsonPref<WatchState>(WATCH_STATE_KEY), dir, files, env.now());
  writeJsonPref(WATCH_STATE_KEY, state);

  for (const path of ready) {
    try {
      const draft = await createDraft(path, files, env);
      await env.save(draft);
      putDraftFirst(draft);
      useWatchFolder.setState({ toast: draft, error: null });
    } catch (error) {
      useWatchFolder.setState({ error: `${fileName(path)}: ${errorText(error)}` });
    }
  }

  await env.strava(dir, files).catch(() => undefined);

  const signature = videoSignature(dir, files);
  if (signature === lastSignature) return;
  lastSignature = signature;
  const present = new Set(files.map((f) => f.path));
  const now = env.now();
  const waiting = useWatchFolder.getState().drafts.filter((d) =>
    !d.videoPath && present.has(d.activityPath) && now - d.createdAt < DRAFT_VIDEO_WINDOW_MS);
  for (const draft of waiting) {
    try {
      const track = await env.parse(draft.activityPath);
      const match = await matchVideoForTrack(track, files, env);
      if (!match) continue;
      const next = attachVideoToDraft(draft, match, track.duration);
      await env.save(next);
      replaceDraft(next);
      useWatchFolder.setState({ toast: next });
    } catch {
      // Matching clips to older drafts is a bonus; a failure leaves the draft as it was.
    }
  }
}

export function scanFailureText(dir: string, error: unknown): string {
  return `Can't read ${fileName(dir) || dir} (${errorText(error)}) — still watching, will retry.`;
}
