// The one way the interface reaches the native side: a function per command,
// sent to the desktop shell or, in the browser editor, to the browser module.
import { invoke, type InvokeArgs, type InvokeOptions } from './bridge/core';
import { isDesktop } from './platform';
import type { Gate, ProjectEntry, Track, VideoBeginExtra, WatchDirEntry } from './commandTypes';

type BrowserModule = typeof import('./browser/browserCommands');
let browserModule: Promise<BrowserModule> | null = null;

function loadBrowserModule(): Promise<BrowserModule> {
  browserModule ??= import('./browser/browserCommands');
  return browserModule;
}

export async function invokeCommand<T = unknown>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  if (isDesktop()) return invoke<T>(command, args, options);
  const { browserInvoke } = await loadBrowserModule();
  const plainArgs = args instanceof Uint8Array || args instanceof ArrayBuffer ? {} : args;
  return (await browserInvoke(command, plainArgs)) as T;
}

type StravaFetcher = (activityId: string) => Promise<Track>;
let stravaFetcher: StravaFetcher | null = null;

// The account services register how a Strava activity becomes a Track.
export function setStravaTrackFetcher(fetcher: StravaFetcher | null): void {
  stravaFetcher = fetcher;
}

export async function parseTelemetry(path: string, gate?: Gate | null): Promise<Track> {
  if (path.startsWith('strava:')) {
    if (!stravaFetcher) throw new Error('Strava activities are not available here.');
    return stravaFetcher(path.slice('strava:'.length));
  }
  return invokeCommand<Track>('parse_telemetry', { path, gate: gate ?? null });
}

export const listProfiles = <T = unknown>() => invokeCommand<T[]>('list_profiles');
export const saveProfile = (profile: unknown) => invokeCommand<null>('save_profile', { profile });
export const deleteProfile = (id: string) => invokeCommand<null>('delete_profile', { id });
export const listGauges = <T = unknown>() => invokeCommand<T[]>('list_gauges');
export const saveGauge = (gauge: unknown) => invokeCommand<null>('save_gauge', { gauge });
export const deleteGauge = (id: string) => invokeCommand<null>('delete_gauge', { id });
export const listDrafts = <T = unknown>() => invokeCommand<T[]>('list_drafts');
export const saveDraft = (draft: unknown) => invokeCommand<null>('save_draft', { draft });
export const deleteDraft = (id: string) => invokeCommand<null>('delete_draft', { id });
export const scanWatchDir = (dir: string) => invokeCommand<WatchDirEntry[]>('scan_watch_dir', { dir });
export const listProjects = (dir: string) => invokeCommand<ProjectEntry[]>('list_projects', { dir });
export const deleteProject = (file: string, folder?: string | null) =>
  invokeCommand<null>('delete_project', { file, folder: folder ?? null });
export const moveProjects = (from: string, to: string) => invokeCommand<number>('move_projects', { from, to });
export const fileExists = (path: string) => invokeCommand<boolean>('file_exists', { path });
export const deleteFile = (path: string) => invokeCommand<null>('delete_file', { path });
export const readBinaryFile = (path: string) => invokeCommand<ArrayBuffer>('read_binary_file', { path });

export async function readTextFile(path: string): Promise<string> {
  const text = await invokeCommand<string>('read_text_file', { path });
  return text.startsWith('\ufeff') ? text.slice(1) : text;
}

export const saveTextFile = (path: string, contents: string) => invokeCommand<null>('save_text_file', { path, contents });

export const saveBinaryFile = (path: string, bytes: Uint8Array | ArrayBuffer) =>
  invokeCommand<null>('save_binary_file', bytes, { headers: { path: encodeURIComponent(path) } });

export const videoTimeSpan = (path: string) => invokeCommand<[number, number] | null>('video_time_span', { path });
export const videoFps = (path: string) => invokeCommand<number | null>('video_fps', { path });
export const verifyCartoKey = (key: string) => invokeCommand<boolean>('verify_carto_key', { key });
export const fetchMapTile = (provider: string, z: number, x: number, y: number, key: string | null) =>
  invokeCommand<ArrayBuffer>('fetch_map_tile', { provider, z, x, y, key });
export const reverseGeocode = (lat: number, lon: number) =>
  invokeCommand<[boolean, string]>('reverse_geocode', { lat, lon });
export const ffmpegAvailable = () => invokeCommand<boolean>('ffmpeg_available');

export function writeFramesRgba(
  dir: string, prefix: string, start: number, pad: number, width: number, height: number, count: number,
  bytes: Uint8Array | ArrayBuffer, lens: readonly number[],
): Promise<null> {
  return invokeCommand<null>('write_frames_rgba', bytes, {
    headers: {
      dir: encodeURIComponent(dir),
      prefix: encodeURIComponent(prefix),
      start: String(start),
      count: String(count),
      width: String(width),
      height: String(height),
      pad: String(pad),
      lens: lens.join(','),
    },
  });
}

export function videoBegin(
  width: number, height: number, fps: number, outPath: string, format: string, background: string, gpu: boolean,
  encoded = false, proresFast = false, extra: VideoBeginExtra = {},
): Promise<string> {
  return invokeCommand<string>('video_begin', {
    width, height, fps, outPath, format, background, gpu, encoded, proresFast, ...extra,
  });
}

export const videoWrite = (bytes: Uint8Array | ArrayBuffer, rawlen: number, lens: readonly number[]) =>
  invokeCommand<null>('video_write', bytes, { headers: { rawlen: String(rawlen), lens: lens.join(',') } });
export const videoWriteRaw = (bytes: Uint8Array | ArrayBuffer) => invokeCommand<null>('video_write_raw', bytes);
export const videoEnd = () => invokeCommand<null>('video_end');
export const setQuitGuard = (on: boolean) => invokeCommand<null>('set_quit_guard', { on });
