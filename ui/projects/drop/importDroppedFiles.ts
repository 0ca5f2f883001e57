// Files dropped on the window become the open project's sources; on the home
// they start a new project first.
import { useAppStore } from '../../app/store';
import { importTelemetry, importVideo } from '../../editor/importing/useImport';
import { fileName } from '../naming';
import { newProject, useProjectsHome } from '../projectsHome';

type ImportError = { name: string; message: string; hint?: string };

const TELEMETRY = /\.(gpx|fit|vbo|csv)$/i;
const VIDEO = /\.(mp4|mov|webm|m4v)$/i;
export const EXTRA_VIDEOS =
  'A project holds one video, so only the first dropped video was loaded. Join GoPro chapters into one file first.';

export interface DropEnv {
  importTelemetry(path: string): Promise<unknown>;
  importVideo(path: string): Promise<unknown>;
}

const liveDropEnv: DropEnv = { importTelemetry: (p) => importTelemetry(p), importVideo: (p) => importVideo(p) };

async function importsSettled(): Promise<void> {
  while (useAppStore.getState().importing) await new Promise((r) => setTimeout(r, 50));
}

export function combineImportErrors(errors: readonly ImportError[]): ImportError | null {
  if (errors.length === 0) return null;
  if (errors.length === 1) return errors[0];
  return { name: errors.map((e) => e.name).join(', '), message: errors.map((e) => `${e.name}: ${e.message}`).join('\n') };
}

export async function importDroppedFiles(paths: readonly string[], env: DropEnv = liveDropEnv): Promise<void> {
  if (paths.length === 0) return;
  if (useProjectsHome.getState().screen === 'home') newProject();
  const s = useAppStore.getState();
  s.setActivePanel('data');
  if (s.sidePanelCollapsed) s.toggleSidePanel();

  const videos = paths.filter((p) => VIDEO.test(p));
  const unsupported = paths.filter((p) => !VIDEO.test(p) && !TELEMETRY.test(p));
  const queue = paths.filter((p) => TELEMETRY.test(p) || p === videos[0]);
  const errors: ImportError[] = [];
  for (const path of queue) {
    await importsSettled();
    if (VIDEO.test(path)) await env.importVideo(path);
    else await env.importTelemetry(path);
    const error = useAppStore.getState().importError;
    if (error) errors.push(error);
  }
  if (videos.length > 1) {
    const names = videos.slice(1).map(fileName).join(', ');
    errors.push({ name: names, message: EXTRA_VIDEOS, hint: EXTRA_VIDEOS });
  }
  if (unsupported.length > 0) errors.push({ name: unsupported.map(fileName).join(', '), message: 'Unsupported file type' });
  const combined = combineImportErrors(errors);
  if (combined) useAppStore.setState({ importError: combined });
}
