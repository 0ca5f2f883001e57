// What the home shows of each project, read from its file without loading
// its telemetry.
import { fileExists, listProjects, readTextFile } from '../app/commands';
import type { ProjectEntry } from '../app/commandTypes';
import { summaryDisplayName } from './naming';
import { baseName } from '../app/pathName';

export interface ProjectSummary {
  file: string;
  folder: string | null;
  thumbnail: string | null;
  mtimeMs: number;
  name: string;
  duration: number;
  strava: boolean;
  ext: string | null;
  meta: string;
  video: string | null;
  videoMissing: boolean;
  output: string;
  hasActivity: boolean;
}

export interface SummaryEnv {
  listProjects(dir: string): Promise<ProjectEntry[]>;
  readTextFile(path: string): Promise<string>;
  fileExists(path: string): Promise<boolean>;
}

export const liveSummaryEnv: SummaryEnv = { listProjects, readTextFile, fileExists };

export const ACTIVITY_WORDS: Readonly<Record<string, string>> = {
  cyclist: 'Cycling',
  runner: 'Running',
  walker: 'Walking',
  carMoto: 'Driving',
};

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => !!v && typeof v === 'object' && !Array.isArray(v);
const positive = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;

function outputText(project: Obj): string {
  const res = isObj(project.resolution) ? project.resolution : {};
  const w = positive(res.width) ? res.width : 1920;
  const h = positive(res.height) ? res.height : 1080;
  const fps = positive(project.fps) ? project.fps : 30;
  return `${w} × ${h} · ${fps} fps`;
}

function extensionOf(path: string): string | null {
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || dot === name.length - 1) return null;
  return name.slice(dot + 1).toUpperCase().slice(0, 4);
}

function metaText(meta: unknown, imperial: boolean): string | null {
  if (!isObj(meta)) return null;
  const parts: string[] = [];
  if (typeof meta.distance === 'number' && Number.isFinite(meta.distance)) {
    parts.push(imperial ? `${(meta.distance / 1609.344).toFixed(1)} mi` : `${(meta.distance / 1000).toFixed(1)} km`);
  }
  const word = typeof meta.activity === 'string' && Object.hasOwn(ACTIVITY_WORDS, meta.activity) ? ACTIVITY_WORDS[meta.activity] : null;
  if (word) parts.push(word);
  return parts.length ? parts.join(' · ') : null;
}

export async function readProjectSummary(entry: ProjectEntry, env: SummaryEnv = liveSummaryEnv): Promise<ProjectSummary | null> {
  let value: unknown;
  try {
    value = JSON.parse(await env.readTextFile(entry.file));
  } catch {
    return null;
  }
  if (!isObj(value) || !isObj(value.project) || !Array.isArray(value.sources)) return null;
  const project = value.project;
  const paths = value.sources
    .filter((s): s is Obj => isObj(s) && typeof s.filePath === 'string' && s.filePath !== '')
    .map((s) => s.filePath as string);
  const firstFile = paths.find((p) => !p.startsWith('strava:'));
  const video = typeof project.videoPath === 'string' && project.videoPath ? project.videoPath : null;
  let videoMissing = false;
  if (video) {
    try {
      videoMissing = !(await env.fileExists(video));
    } catch {
      videoMissing = false;
    }
  }
  const output = outputText(project);
  return {
    file: entry.file,
    folder: entry.folder,
    thumbnail: entry.thumbnail,
    mtimeMs: entry.mtimeMs,
    name: summaryDisplayName(typeof project.name === 'string' ? project.name : '', entry.file, entry.folder),
    duration: positive(value.duration) ? value.duration : 0,
    strava: paths.some((p) => p.startsWith('strava:')),
    ext: firstFile ? extensionOf(firstFile) : null,
    meta: metaText(value.meta, project.unitSystem === 'imperial') ?? output,
    video,
    videoMissing,
    output,
    hasActivity: paths.length > 0,
  };
}

export async function listProjectSummaries(dir: string, env: SummaryEnv = liveSummaryEnv): Promise<ProjectSummary[]> {
  let entries: ProjectEntry[];
  try {
    entries = await env.listProjects(dir);
  } catch {
    return [];
  }
  const read = await Promise.all(entries.map((e) => readProjectSummary(e, env).catch(() => null)));
  return read.filter((s): s is ProjectSummary => s !== null).sort((a, b) => b.mtimeMs - a.mtimeMs);
}
