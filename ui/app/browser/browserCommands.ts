// What the browser editor answers in place of the native commands.
import { listBrowserStore, putBrowserStore } from './browserDb';
import { browserFileExists, getBrowserFile, removeBrowserFile, scanBrowserDirectory, writeBrowserBlob } from './browserFiles';
import { browserReverseGeocode, browserVerifyCartoKey } from './browserNetwork';
import { runTelemetryWorker } from './telemetryWorker';
import type { Gate } from '../commandTypes';

type Args = Record<string, unknown>;
type LibraryKind = 'profile' | 'gauge' | 'draft';
type LibraryVerb = 'list' | 'save' | 'delete';
const LIBRARY_COMMANDS: Readonly<Record<string, readonly [LibraryVerb, LibraryKind]>> = {
  list_profiles: ['list', 'profile'],
  save_profile: ['save', 'profile'],
  delete_profile: ['delete', 'profile'],
  list_gauges: ['list', 'gauge'],
  save_gauge: ['save', 'gauge'],
  delete_gauge: ['delete', 'gauge'],
  list_drafts: ['list', 'draft'],
  save_draft: ['save', 'draft'],
  delete_draft: ['delete', 'draft'],
};

export function browserRefusal(command: string): Error {
  return new Error(`The browser does not provide ${command}.`);
}

async function saveLibraryItem(kind: LibraryKind, item: unknown): Promise<null> {
  const id = item && typeof item === 'object' ? (item as { id?: unknown }).id : undefined;
  if (typeof id !== 'string' || id === '') throw new Error('This library item has no valid ID.');
  await putBrowserStore(`${kind}:${id}`, item);
  return null;
}

async function browserVideoFps(file: File): Promise<number | null> {
  const { ALL_FORMATS, BlobSource, Input } = await import('mediabunny');
  const input = new Input({ source: new BlobSource(file), formats: ALL_FORMATS });
  try {
    const track = await input.getPrimaryVideoTrack();
    if (!track) return null;
    const stats = await track.computePacketStats(120);
    return Number.isFinite(stats.averagePacketRate) && stats.averagePacketRate > 0 ? stats.averagePacketRate : null;
  } catch {
    // Like the desktop, a file whose rate cannot be found answers null.
    return null;
  } finally {
    input.dispose();
  }
}

export async function browserInvoke(command: string, args: Args = {}): Promise<unknown> {
  const path = typeof args.path === 'string' ? args.path : args.path === undefined || args.path === null ? '' : String(args.path);
  const gate = (args.gate ?? null) as Gate | null;
  const library = Object.prototype.hasOwnProperty.call(LIBRARY_COMMANDS, command) ? LIBRARY_COMMANDS[command] : null;
  if (library) {
    const [verb, kind] = library;
    if (verb === 'list') return listBrowserStore(`${kind}:`);
    if (verb === 'save') return saveLibraryItem(kind, args[kind]);
    await putBrowserStore(`${kind}:${String(args.id)}`, undefined);
    return null;
  }
  switch (command) {
    case 'set_quit_guard':
      return null;
    case 'parse_telemetry':
      return runTelemetryWorker(await getBrowserFile(path), gate, 'parse');
    case 'video_time_span':
      return runTelemetryWorker(await getBrowserFile(path), null, 'timeSpan');
    case 'read_text_file':
      return (await getBrowserFile(path)).text();
    case 'read_binary_file':
      return (await getBrowserFile(path)).arrayBuffer();
    case 'save_text_file':
      await writeBrowserBlob(path, new Blob([String(args.contents ?? '')], { type: 'application/json' }));
      return null;
    case 'file_exists':
      return browserFileExists(path);
    case 'delete_file':
      await removeBrowserFile(path);
      return null;
    case 'scan_watch_dir':
      return scanBrowserDirectory(String(args.dir ?? ''));
    case 'video_fps':
      return browserVideoFps(await getBrowserFile(path));
    case 'ffmpeg_available':
      return true;
    case 'reverse_geocode':
      return browserReverseGeocode(args.lat, args.lon);
    case 'verify_carto_key':
      return browserVerifyCartoKey(args.key);
    default:
      throw browserRefusal(command);
  }
}
