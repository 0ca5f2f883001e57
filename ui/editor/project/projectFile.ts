// The project file: how the open project becomes a file and a file becomes
// the open project.
import { getBrowserFile } from '../../app/browser/browserFiles';
import { parseTelemetry } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { isWeb } from '../../app/platform';
import { type AppStateData, type Gauge, type Source, newId, useAppStore } from '../../app/store';
import { collaborators } from '../../app/store/collaborators';
import { isValidGate } from '../../telemetry/laps';
import type { Track } from '../../telemetry/track';
import { withFontPaths } from './fonts';
import { NOT_A_PROJECT, parseProjectSettings } from './projectSettings';
import { type ProjectMeta, projectMeta } from './projectMeta';
import { baseName } from '../../app/pathName';

export const PROJECT_SCHEMA = 1;
export const PROJECT_FILE_SUFFIX = '.overlay.json';

export interface ProjectFile {
  schemaVersion: number;
  project: AppStateData['project'];
  gauges: Gauge[];
  sources: { id: string; filePath: string; offsetSec: number; stretch: number; gate?: Source['gate'] }[];
  activeProfileId: string | null;
  duration: number;
  meta?: ProjectMeta;
}

export function snapshotProject(state: AppStateData = useAppStore.getState()): ProjectFile {
  const file: ProjectFile = {
    schemaVersion: PROJECT_SCHEMA,
    project: withFontPaths(state.project, state.gauges),
    gauges: state.gauges,
    sources: state.sources.map((s) => ({
      id: s.id, filePath: s.filePath, offsetSec: s.offsetSec, stretch: s.stretch, gate: s.gate ?? undefined,
    })),
    activeProfileId: state.activeProfileId,
    duration: state.duration,
  };
  const meta = projectMeta(state.sources);
  if (meta) file.meta = meta;
  return file;
}

export function projectFileText(file: ProjectFile): string {
  return JSON.stringify(file, null, 2);
}

export function syncExportToProject(): void {
  const s = useAppStore.getState();
  s.setExportSettings({
    inSec: 0, outSec: 0,
    width: s.project.resolution.width, height: s.project.resolution.height, fps: s.project.fps,
  });
}

export function placeholderTrack(filePath: string): Track {
  return {
    name: filePath.startsWith('strava:') ? 'Strava activity' : baseName(filePath),
    source: 'gpx', duration: 0, sampleCount: 0, availableFields: [], stats: [], samples: [],
  };
}

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

function uniqueId(given: unknown, used: Set<string>, prefix: string): string {
  const id = typeof given === 'string' && given !== '' && !used.has(given) ? given : newId(prefix);
  used.add(id);
  return id;
}

interface PendingSource {
  id: string;
  filePath: string;
  offsetSec: number;
  stretch: number;
  gate?: Source['gate'];
}

function readSources(list: unknown[]): PendingSource[] {
  const used = new Set<string>();
  const out: PendingSource[] = [];
  for (const raw of list) {
    if (!isObject(raw) || typeof raw.filePath !== 'string' || raw.filePath === '') continue;
    const offset = raw.offsetSec;
    const stretch = raw.stretch;
    const entry: PendingSource = {
      id: uniqueId(raw.id, used, 'src'),
      filePath: raw.filePath,
      offsetSec: typeof offset === 'number' && Number.isFinite(offset) ? offset : 0,
      stretch: typeof stretch === 'number' && Number.isFinite(stretch) && stretch >= 0.01 ? stretch : 1,
    };
    if (isValidGate(raw.gate)) entry.gate = raw.gate;
    out.push(entry);
  }
  return out;
}

interface ParsedFile {
  value: Record<string, unknown>;
  project: AppStateData['project'];
  gauges: Gauge[];
  skipped: number;
  sources: PendingSource[];
}

// Everything that can refuse a file happens here, before the open project is
// touched in any way.
export function parseProjectFile(text: string): ParsedFile {
  const value: unknown = JSON.parse(text);
  if (!isObject(value) || typeof value.schemaVersion !== 'number' || !Array.isArray(value.gauges) || !Array.isArray(value.sources)) {
    throw new Error(NOT_A_PROJECT);
  }
  if (value.schemaVersion > PROJECT_SCHEMA) {
    throw new Error(`project was saved by a newer Tessaloom (schema ${value.schemaVersion}); update the app`);
  }
  const project = parseProjectSettings(value.project);
  // An in point at or after the out point clears the out point, as an edit would.
  if (project.inPoint !== undefined && project.outPoint !== undefined && project.inPoint >= project.outPoint) {
    delete project.outPoint;
  }
  const usedGauges = new Set<string>();
  const gauges: Gauge[] = [];
  let skipped = 0;
  for (const raw of value.gauges) {
    const gauge = collaborators.importGauge(raw);
    if (!gauge) {
      skipped++;
      continue;
    }
    gauges.push({ ...gauge, id: uniqueId(gauge.id, usedGauges, 'g') });
  }
  return { value, project, gauges, skipped, sources: readSources(value.sources) };
}

export interface ProjectFileEnv {
  parse(path: string, gate: Source['gate']): Promise<Track>;
  registerBrowserVideo(path: string): Promise<unknown>;
}

const liveEnv: ProjectFileEnv = {
  parse: (path, gate) => parseTelemetry(path, gate ?? null),
  registerBrowserVideo: (path) => getBrowserFile(path),
};

// Resolves with the number of gauges skipped, or null when a newer load
// overtook this one; rejects with the reason for a file it refuses.
export async function applyProjectFile(
  text: string, path: string | null, warn: (message: string) => void, env: ProjectFileEnv = liveEnv,
): Promise<number | null> {
  const parsed = parseProjectFile(text);
  const store = useAppStore;
  const generation = store.getState().projectGen + 1;
  store.setState({ projectGen: generation });
  const stale = () => store.getState().projectGen !== generation;

  if (isWeb && parsed.project.videoPath) {
    try {
      await env.registerBrowserVideo(parsed.project.videoPath);
    } catch {
      // the video is looked up again when it plays
    }
    if (stale()) return null;
  }

  const sources: Source[] = [];
  for (const pending of parsed.sources) {
    let track: Track;
    let missing = false;
    try {
      track = await env.parse(pending.filePath, pending.gate);
    } catch (error) {
      if (stale()) return null;
      missing = true;
      track = placeholderTrack(pending.filePath);
      warn(pending.filePath.startsWith('strava:')
        ? `Couldn't reload the Strava activity. ${errorText(error).trim()}`
        : `Couldn't reload telemetry: ${baseName(pending.filePath)}`);
    }
    if (stale()) return null;
    const source: Source = { ...pending, track };
    if (missing) source.missing = true;
    sources.push(source);
  }
  if (stale()) return null;

  const s = store.getState();
  const sameVideo = !!parsed.project.videoPath && parsed.project.videoPath === s.project.videoPath && s.duration > 0;
  const fileDuration = parsed.value.duration;
  const duration = sameVideo
    ? s.duration
    : typeof fileDuration === 'number' && Number.isFinite(fileDuration) && fileDuration > 0
      ? fileDuration
      : Math.max(0, ...sources.map((x) => x.offsetSec + x.track.duration * x.stretch));
  const activeProfileId = typeof parsed.value.activeProfileId === 'string' ? parsed.value.activeProfileId : null;

  s.clearHistory();
  collaborators.clearImageCache();
  store.setState({
    projectGen: generation + 1, videoMissing: false, project: parsed.project, gauges: parsed.gauges, sources,
    selectedId: null, selectedIds: [], selectedClipIds: [], clipboard: null, currentTime: 0, playing: false,
    duration, dirty: false, activeProfileId, projectPath: path,
    importError: null, activityGuess: null, gpmfScan: null, sourceFlash: null,
    ...(sameVideo ? {} : { videoMeta: null, videoError: null }),
  });
  store.getState().markSaved();
  syncExportToProject();
  return parsed.skipped;
}
