// The projects home: which screen the desktop shows, the projects folder and
// the list of its projects, and what the home does with them.
import { create } from 'zustand';
import { deleteProject, fileExists, moveProjects, readTextFile } from '../app/commands';
import { isDesktop } from '../app/platform';
import { pluginResolveDirectory, pluginRevealItem } from '../app/shellPlugins';
import { useAppStore } from '../app/store';
import { applyProjectFile, syncExportToProject } from '../editor/project/projectFile';
import { joinPath, newProjectPathIn, normalizePath, pathWithin, thumbnailPathIn } from './naming';
import {
  type ProjectsView, readOnboarded, readProjectsDir, readProjectsView, writeOnboarded, writeProjectsDir, writeProjectsView,
} from './settings';
import { type ProjectSummary, listProjectSummaries } from './summaries';
import { pendingThumbnailWrite } from './thumbnailWrites';

export type Screen = 'home' | 'editor';

export interface ProjectsHomeState {
  dir: string | null;
  onboarded: boolean;
  view: ProjectsView;
  screen: Screen;
  items: ProjectSummary[] | null;
}

export const useProjectsHome = create<ProjectsHomeState>()(() => ({
  dir: readProjectsDir(),
  onboarded: readOnboarded(),
  view: readProjectsView(),
  screen: 'home',
  items: null,
}));

export const hasProjectsHome = (): boolean => isDesktop();

export function setProjectsDir(dir: string): void {
  writeProjectsDir(dir);
  useProjectsHome.setState({ dir, items: null });
}

export function setProjectsView(view: ProjectsView): void {
  writeProjectsView(view);
  useProjectsHome.setState({ view });
}

export function finishOnboarding(): void {
  writeOnboarded();
  useProjectsHome.setState({ onboarded: true, screen: 'home' });
  void refreshProjects();
}

export function showProjectsHome(): void {
  useProjectsHome.setState({ screen: 'home' });
  void refreshProjects();
}

export function showEditor(): void {
  useProjectsHome.setState({ screen: 'editor' });
}

let requestNumber = 0;

export async function refreshProjects(): Promise<void> {
  const dir = useProjectsHome.getState().dir;
  if (!dir) return;
  const request = ++requestNumber;
  await pendingThumbnailWrite();
  const items = await listProjectSummaries(dir);
  if (request !== requestNumber || useProjectsHome.getState().dir !== dir) return;
  useProjectsHome.setState({ items });
}

export async function defaultProjectsDir(): Promise<string> {
  let base: string;
  try {
    base = await pluginResolveDirectory('document');
  } catch {
    base = await pluginResolveDirectory('home');
  }
  return joinPath(base, 'Tessaloom');
}

export function newProject(): void {
  useAppStore.getState().resetProject();
  syncExportToProject();
  showEditor();
}

export async function openProjectFile(path: string): Promise<{ skipped: number; warnings: string[] } | null> {
  const text = await readTextFile(path);
  const warnings: string[] = [];
  const skipped = await applyProjectFile(text, path, (m) => warnings.push(m));
  if (skipped === null) return null;
  showEditor();
  return { skipped, warnings };
}

export async function revealProject(summary: ProjectSummary): Promise<void> {
  await pluginRevealItem(summary.folder ?? summary.file).catch(() => undefined);
}

export async function revealProjectsDir(): Promise<void> {
  const dir = useProjectsHome.getState().dir;
  if (dir) await pluginRevealItem(dir).catch(() => undefined);
}

export async function removeProject(summary: ProjectSummary): Promise<void> {
  await deleteProject(summary.file, summary.folder);
  const items = useProjectsHome.getState().items;
  if (items) useProjectsHome.setState({ items: items.filter((i) => i.file !== summary.file) });
}

export interface MoveEnv {
  moveProjects(from: string, to: string): Promise<number>;
  fileExists(path: string): Promise<boolean>;
}

const liveMoveEnv: MoveEnv = { moveProjects, fileExists };

// The open project follows the move only when its own folder (or file) name
// was free in the new folder: a clash was renamed " 2", and the same name
// there now belongs to another project that the next save would overwrite.
async function followedPath(path: string, from: string, to: string, freeBefore: boolean, env: MoveEnv): Promise<string | null> {
  if (!freeBefore) return null;
  const rest = normalizePath(path).slice(normalizePath(from).length).replace(/^\//, '');
  const moved = joinPath(to, rest);
  return (await env.fileExists(moved).catch(() => false)) ? moved : path;
}

// The first component of the open project's path under the old folder: the
// name the move gives its folder (or loose file) in the new one.
function topName(path: string, from: string): string | null {
  if (!pathWithin(path, from)) return null;
  const rest = normalizePath(path).slice(normalizePath(from).length).replace(/^\//, '');
  return rest ? rest.split('/')[0] : null;
}

export async function changeProjectsDir(dir: string, move: boolean, env: MoveEnv = liveMoveEnv): Promise<number> {
  const old = useProjectsHome.getState().dir;
  const openPath = useAppStore.getState().projectPath;
  let moved = 0;
  let freeBefore = false;
  const name = old && openPath ? topName(openPath, old) : null;
  if (move && old && old !== dir) {
    if (name) freeBefore = !(await env.fileExists(joinPath(dir, name)).catch(() => true));
    moved = await env.moveProjects(old, dir);
  }
  setProjectsDir(dir);
  void refreshProjects();
  if (moved > 0 && old && openPath && name) {
    const next = await followedPath(openPath, old, dir, freeBefore, env);
    useAppStore.setState({ projectPath: next });
  }
  return moved;
}

export async function newProjectPath(name: string): Promise<string | null> {
  const dir = useProjectsHome.getState().dir;
  if (!dir) return null;
  return newProjectPathIn(dir, name, (p) => fileExists(p));
}

export function thumbnailPathFor(projectPath: string): string | null {
  return thumbnailPathIn(projectPath, useProjectsHome.getState().dir);
}
