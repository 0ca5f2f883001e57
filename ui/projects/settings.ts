// Where projects live and how the home shows them, kept in local storage.
import { readPref, removePref, writePref } from '../app/store';

export const PROJECTS_DIR_KEY = 'tessaloom.projectsDir';
export const ONBOARDED_KEY = 'tessaloom.onboarded';
export const PROJECTS_VIEW_KEY = 'tessaloom.projectsView';

export type ProjectsView = 'grid' | 'list';

export const readProjectsDir = (): string | null => readPref(PROJECTS_DIR_KEY) || null;
export const readOnboarded = (): boolean => readPref(ONBOARDED_KEY) === '1' && readProjectsDir() !== null;
export const readProjectsView = (): ProjectsView => (readPref(PROJECTS_VIEW_KEY) === 'list' ? 'list' : 'grid');

export function writeProjectsDir(dir: string | null): void {
  if (dir) writePref(PROJECTS_DIR_KEY, dir);
  else removePref(PROJECTS_DIR_KEY);
}
export const writeOnboarded = (): void => writePref(ONBOARDED_KEY, '1');
export const writeProjectsView = (view: ProjectsView): void => writePref(PROJECTS_VIEW_KEY, view);
