// The top bar's project actions: new, back to projects, save, open.
import { create } from 'zustand';
import { fileExists, readTextFile, saveTextFile } from '../commands';
import { errorText } from '../commandTypes';
import { confirmDialog, pickProjectFile, pickProjectSavePath } from '../dialogs';
import { isDesktop } from '../platform';
import { useAppStore } from '../store';
import { blurActive } from '../focus/focusTrap';
import { applyProjectFile, projectFileText, snapshotProject, syncExportToProject } from '../../editor/project/projectFile';
import { newProjectPath, showProjectsHome, useProjectsHome } from '../../projects/projectsHome';
import { saveProjectThumbnail } from '../../projects/thumbnail';
import { showMessage } from './topBarMessage';

// One open at a time; the top bar disables "Open project" meanwhile.
export const useOpening = create<{ opening: boolean }>()(() => ({ opening: false }));
const isOpening = () => useOpening.getState().opening;

export interface WebProjects {
  newProject(): void;
  openProject(): void;
  saveProject(saveAs: boolean): void;
  showProjects(): void;
  openDraft?(file: unknown, frame: unknown): void;
}

export async function newProject(web?: WebProjects): Promise<void> {
  blurActive();
  if (web) return web.newProject();
  if (isOpening()) return;
  if (useAppStore.getState().dirty && !(await confirmDialog('Discard unsaved changes and start a new project?'))) return;
  useAppStore.getState().resetProject();
  syncExportToProject();
}

export async function backToProjects(web?: WebProjects): Promise<void> {
  blurActive();
  if (web) return web.showProjects();
  if (isOpening()) return;
  const s = useAppStore.getState();
  if (s.exporting.active) {
    showMessage('An export is running. Wait for it to finish first.', true);
    return;
  }
  if (s.dirty && !(await confirmDialog('Discard unsaved changes and go back to Projects?'))) return;
  useAppStore.getState().resetProject();
  syncExportToProject();
  showProjectsHome();
}


export async function saveProject(saveAs: boolean, web?: WebProjects): Promise<void> {
  blurActive();
  if (web) return web.saveProject(saveAs);
  try {
    const s = useAppStore.getState();
    const dir = useProjectsHome.getState().dir;
    let target: string | null = null;
    if (!saveAs && s.projectPath && (await fileExists(s.projectPath))) target = s.projectPath;
    else if (!saveAs && isDesktop() && dir) target = await newProjectPath(s.project.name);
    else target = await pickProjectSavePath(dir ?? undefined);
    if (!target) return;
    const state = useAppStore.getState();
    const generation = state.projectGen;
    const snapshot = snapshotProject(state);
    await saveTextFile(target, projectFileText(snapshot));
    const now = useAppStore.getState();
    if (now.projectGen !== generation) return;
    const unchanged = now.gauges === state.gauges && now.sources === state.sources && now.project === state.project &&
      now.activeProfileId === snapshot.activeProfileId && now.duration === snapshot.duration;
    if (unchanged) now.markSaved();
    useAppStore.setState({ projectPath: target });
    if (isDesktop()) saveProjectThumbnail(target);
    showMessage('Project saved');
  } catch (error) {
    showMessage("Couldn't save the project", true, errorText(error));
  }
}

export async function openProject(web?: WebProjects): Promise<void> {
  blurActive();
  if (web) return web.openProject();
  if (isOpening()) return;
  useOpening.setState({ opening: true });
  try {
    if (useAppStore.getState().dirty && !(await confirmDialog('Discard unsaved changes and open another project?'))) return;
    const path = await pickProjectFile(useProjectsHome.getState().dir ?? undefined);
    if (!path) return;
    const text = await readTextFile(path);
    const warnings: string[] = [];
    const skipped = await applyProjectFile(text, path, (m) => warnings.push(m));
    if (skipped === null) return;
    const notes = [...(skipped > 0 ? [`${skipped} gauge(s) skipped`] : []), ...warnings];
    if (notes.length === 0) showMessage('Project loaded');
    else showMessage(`Project loaded · ${notes.join(' · ')}`, warnings.length > 0);
  } catch (error) {
    showMessage("Couldn't open the project", true, errorText(error));
  } finally {
    useOpening.setState({ opening: false });
  }
}
