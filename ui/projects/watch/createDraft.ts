// A new activity file becomes a ready-made project: a fitting profile's
// gauges over the activity, and the overlapping clip of the folder when
// there is one.
import { parseTelemetry, videoTimeSpan } from '../../app/commands';
import { useAppStore } from '../../app/store';
import { convertGaugeUnits } from '../../app/store/gaugeHelpers';
import { deepClone } from '../../app/store/jsonData';
import type { Profile } from '../../app/store/projectModel';
import { PROJECT_SCHEMA } from '../../editor/project/projectFile';
import { guessActivity } from '../../telemetry/activity';
import { type Sync, bestVideoForTrack, isVideoPath, sourceVideoRange } from '../../telemetry/sync';
import type { Track } from '../../telemetry/track';
import type { WatchFile } from '../../telemetry/watchScan';
import { fileName } from '../naming';
import { LAST_PROFILE_KEY, readJsonPref } from './watchPrefs';
import type { Draft } from './watchStore';

export interface VideoMatch {
  path: string;
  start: number;
  dur: number;
  sync: Sync;
}

export interface DraftEnv {
  parse(path: string): Promise<Track>;
  timeSpan(path: string): Promise<[number, number] | null>;
  profiles(): readonly Profile[];
  lastProfileId(): string | null;
  now(): number;
  random(): number;
}

export const liveDraftEnv: DraftEnv = {
  parse: (path) => parseTelemetry(path),
  timeSpan: (path) => videoTimeSpan(path),
  profiles: () => useAppStore.getState().profiles,
  lastProfileId: () => {
    const id = readJsonPref(LAST_PROFILE_KEY);
    return typeof id === 'string' ? id : null;
  },
  now: () => Date.now(),
  random: () => Math.random(),
};

export function chooseProfile(profiles: readonly Profile[], lastId: string | null, guess: string | null): Profile | null {
  const last = lastId ? profiles.find((p) => p.id === lastId) ?? null : null;
  if (last && (!guess || last.activity === 'custom' || last.activity === guess)) return last;
  const builtins = profiles.filter((p) => p.builtin);
  return (guess ? builtins.find((p) => p.activity === guess) : undefined) ?? last ?? builtins[0] ?? null;
}

export function draftId(now: number, random: number): string {
  return `draft_${now.toString(36)}_${random.toString(36).slice(2, 6)}`;
}

export async function matchVideoForTrack(track: Track, files: readonly WatchFile[], env: DraftEnv = liveDraftEnv): Promise<VideoMatch | null> {
  if (typeof track.startUnix !== 'number' || !Number.isFinite(track.startUnix)) return null;
  const videos: { path: string; start: number; dur: number }[] = [];
  for (const file of files) {
    if (!isVideoPath(file.path)) continue;
    const span = await env.timeSpan(file.path).catch(() => null);
    if (span && span[1] > 0) videos.push({ path: file.path, start: span[0], dur: span[1] });
  }
  const best = bestVideoForTrack({ start: track.startUnix, dur: track.duration }, videos);
  return best ? { ...best.video, sync: best.sync } : null;
}

export function attachVideoToDraft(draft: Draft, match: VideoMatch, trackDuration: number): Draft {
  const next: Draft = deepClone(draft);
  const range = sourceVideoRange(match.sync.offsetSec, 1, trackDuration, match.dur);
  const project = { ...next.file.project, videoPath: match.path };
  delete project.inPoint;
  delete project.outPoint;
  if (range) [project.inPoint, project.outPoint] = range;
  next.videoPath = match.path;
  if (match.sync.tzHours) next.tzHours = match.sync.tzHours;
  else delete next.tzHours;
  next.file = {
    ...next.file,
    project,
    sources: next.file.sources.map((s, i) => (i === 0 ? { ...s, offsetSec: match.sync.offsetSec } : s)),
    duration: match.dur,
  };
  return next;
}

export async function createDraft(activityPath: string, files: readonly WatchFile[], env: DraftEnv = liveDraftEnv): Promise<Draft> {
  const track = await env.parse(activityPath);
  const guess = guessActivity(track)?.activity ?? null;
  const profile = chooseProfile(env.profiles(), env.lastProfileId(), guess);
  const current = useAppStore.getState().project;
  const now = env.now();
  const id = draftId(now, env.random());
  const name = track.name || fileName(activityPath) || 'Activity';
  const gauges = profile ? convertGaugeUnits(deepClone(profile.gauges ?? []), current.unitSystem, profile.frame?.unitSystem) : [];
  const draft: Draft = {
    id,
    createdAt: now,
    name,
    activityPath,
    file: {
      schemaVersion: PROJECT_SCHEMA,
      project: {
        ...deepClone({ resolution: current.resolution, fps: current.fps, unitSystem: current.unitSystem, look: current.look, defaults: current.defaults }),
        name,
      },
      gauges,
      sources: [{ id: `src_${id}`, filePath: activityPath, offsetSec: 0, stretch: 1 }],
      activeProfileId: profile?.id ?? null,
      duration: track.duration,
    },
  };
  if (guess) draft.activity = guess;
  if (profile?.frame) draft.frame = deepClone(profile.frame);
  const match = await matchVideoForTrack(track, files, env);
  return match ? attachVideoToDraft(draft, match, track.duration) : draft;
}
