// Import of the project video and of telemetry sources; every entry point
// runs one import at a time and ends in `importFile`.
import { pickTelemetryFile, pickVideoFile } from '../../app/dialogs';
import { errorText } from '../../app/commandTypes';
import { accountServices } from '../../app/account/accountServices';
import { useAppStore, withoutHistory } from '../../app/store';
import { type Span, matchStartTimes } from '../../telemetry/sync';
import { baseName } from '../../app/pathName';
import { type ImportEnv, importFile, liveImportEnv } from './importFile';
import { flashSource } from './importState';

const GOPRO_NAME = /^(GX|GH|GOPR)/i;
const GPS_VIDEO = /\.(mp4|mov)$/i;

export const isGoProName = (path: string) => GOPRO_NAME.test(baseName(path));

const busy = () => useAppStore.getState().importing;

export interface ImportPickers {
  video(): Promise<string | null>;
  telemetry(): Promise<string | null>;
}

const livePickers: ImportPickers = { video: pickVideoFile, telemetry: pickTelemetryFile };

export async function importVideo(path?: string, pickers = livePickers, env: ImportEnv = liveImportEnv): Promise<void> {
  if (busy()) return;
  const chosen = path ?? (await pickers.video());
  if (!chosen || busy()) return;
  const store = useAppStore;
  const s = store.getState();
  const oldPath = s.project.videoPath;
  const previous = s.sources.find((x) => x.filePath === oldPath && oldPath !== chosen);
  const changed = oldPath !== chosen;
  s.setProject({ videoPath: chosen });
  store.setState({ importError: null, gpmfScan: null });
  if (!GPS_VIDEO.test(chosen)) return;
  store.setState({ importing: true, gpmfScan: 'scanning' });
  try {
    const ok = await importFile(chosen, 'video', previous?.id, changed, env);
    if (store.getState().project.videoPath === chosen) {
      store.setState({ gpmfScan: !ok && isGoProName(chosen) ? 'none' : null });
    }
  } finally {
    store.setState({ importing: false });
    if (store.getState().gpmfScan === 'scanning') store.setState({ gpmfScan: null });
  }
}

export async function importTelemetry(path?: string, pickers = livePickers, env: ImportEnv = liveImportEnv): Promise<boolean> {
  if (busy()) return false;
  const chosen = path ?? (await pickers.telemetry());
  if (!chosen || busy()) return false;
  useAppStore.setState({ importing: true, importError: null });
  try {
    return await importFile(chosen, 'file', undefined, false, env);
  } finally {
    useAppStore.setState({ importing: false });
  }
}

export interface StravaImportResult {
  ok: boolean;
  synced: boolean;
  saved: boolean;
}

export async function importStravaActivity(id: string, videoSpan?: Span | null, env: ImportEnv = liveImportEnv): Promise<StravaImportResult> {
  const none = { ok: false, synced: false, saved: false };
  if (busy()) return none;
  const path = `strava:${id}`;
  const store = useAppStore;
  store.setState({ importing: true, importError: null });
  try {
    const ok = await importFile(path, 'file', undefined, false, env);
    const source = store.getState().sources.find((x) => x.filePath === path);
    if (!ok || !source) return none;
    let synced = false;
    const start = source.track.startUnix;
    if (videoSpan && typeof start === 'number' && store.getState().project.videoPath) {
      const sync = matchStartTimes(videoSpan, { start, dur: source.track.duration });
      if (sync) {
        store.getState().updateSource(source.id, { offsetSec: sync.offsetSec, stretch: 1 });
        synced = true;
      }
    }
    let saved = false;
    try {
      saved = await accountServices.saveActivity(id);
    } catch {
      saved = false;
    }
    return { ok: true, synced, saved };
  } finally {
    store.setState({ importing: false });
  }
}

async function reimportSource(id: string, path: string, quiet: boolean, env: ImportEnv): Promise<void> {
  const store = useAppStore;
  const generation = store.getState().projectGen;
  const source = store.getState().sources.find((x) => x.id === id);
  if (!source) return;
  store.setState({ importing: true, importError: null });
  try {
    const track = await env.parse(path, source.gate);
    if (store.getState().projectGen !== generation) return;
    const update = () => store.getState().updateSource(id, { filePath: path, track, missing: false });
    if (quiet) withoutHistory(update);
    else update();
    flashSource(id);
  } catch (error) {
    if (!quiet && store.getState().projectGen === generation) {
      store.setState({ importError: { name: baseName(path), message: errorText(error) } });
    }
  } finally {
    store.setState({ importing: false });
  }
}

export async function retrySource(id: string, env: ImportEnv = liveImportEnv): Promise<void> {
  if (busy()) return;
  const source = useAppStore.getState().sources.find((x) => x.id === id);
  if (source) await reimportSource(id, source.filePath, false, env);
}

export async function relinkSource(id: string, pickers = livePickers, env: ImportEnv = liveImportEnv): Promise<void> {
  if (busy()) return;
  const chosen = await pickers.telemetry();
  if (chosen && !busy()) await reimportSource(id, chosen, false, env);
}

export async function relinkVideo(pickers = livePickers, env: ImportEnv = liveImportEnv): Promise<void> {
  if (busy()) return;
  const chosen = await pickers.video();
  if (!chosen || busy()) return;
  const s = useAppStore.getState();
  const own = s.sources.find((x) => x.filePath === s.project.videoPath);
  s.setProject({ videoPath: chosen });
  if (own) await reimportSource(own.id, chosen, true, env);
}

export function useImport() {
  const importing = useAppStore((s) => s.importing);
  return {
    importVideo: (path?: string) => importVideo(path),
    importTelemetry: (path?: string) => importTelemetry(path),
    importStrava: (id: string, span?: Span | null) => importStravaActivity(id, span),
    relinkSource: (id: string) => relinkSource(id),
    retrySource: (id: string) => retrySource(id),
    relinkVideo: () => relinkVideo(),
    importing,
  };
}
