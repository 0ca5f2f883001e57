// Which screen the desktop shows. Onboarding and the projects home belong to
// later work; until then onboarding counts as done and the projects home is
// a screen that says it is not available yet.
import { create } from 'zustand';

export type Screen = 'editor' | 'projects';

interface ProjectsHomeState {
  onboarded: boolean;
  screen: Screen;
  dir: string | null;
}

export const useProjectsHome = create<ProjectsHomeState>()(() => ({ onboarded: true, screen: 'editor', dir: null }));

export function showProjectsHome(): void {
  useProjectsHome.setState({ screen: 'projects' });
}

export function showEditor(): void {
  useProjectsHome.setState({ screen: 'editor' });
}

function safeName(name: string): string {
  const cleaned = name.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').trim().replace(/^\.+/, '');
  return cleaned || 'Untitled project';
}

// A never-saved project goes into a new folder of the projects folder.
export function newProjectPath(dir: string, name: string, stamp = Date.now()): string {
  const folder = `${safeName(name)} ${stamp.toString(36)}`;
  return `${dir.replace(/\/+$/, '')}/${folder}/${safeName(name)}.overlay.json`;
}
