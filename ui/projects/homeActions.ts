// What the home's buttons do, with the messages they leave behind.
import { create } from 'zustand';
import { BROWSER_FILE_NOTICE } from '../app/browser/browserFiles';
import { errorText } from '../app/commandTypes';
import { confirmDialog, pickProjectFile } from '../app/dialogs';
import { accountServices } from '../app/account/accountServices';
import { importVideo } from '../editor/importing/useImport';
import { newProject, openProjectFile, removeProject, useProjectsHome } from './projectsHome';
import type { ProjectSummary } from './summaries';

interface HomeAlerts {
  error: string | null;
  opening: boolean;
}

export const useHomeAlerts = create<HomeAlerts>()(() => ({ error: null, opening: false }));

export function openedNotice(skipped: number, warnings: readonly string[]): string | null {
  const parts = [...(skipped > 0 ? [`${skipped} gauge(s) skipped`] : []), ...warnings];
  return parts.length ? `Project loaded · ${parts.join(' · ')}` : null;
}

export async function openFromHome(path?: string): Promise<void> {
  if (useHomeAlerts.getState().opening) return;
  useHomeAlerts.setState({ opening: true, error: null });
  try {
    const chosen = path ?? (await pickProjectFile(useProjectsHome.getState().dir ?? undefined));
    if (!chosen) return;
    const result = await openProjectFile(chosen);
    const notice = result && openedNotice(result.skipped, result.warnings);
    if (notice) window.dispatchEvent(new CustomEvent(BROWSER_FILE_NOTICE, { detail: notice }));
  } catch (error) {
    useHomeAlerts.setState({ error: `Couldn't open the project: ${errorText(error)}` });
  } finally {
    useHomeAlerts.setState({ opening: false });
  }
}

export async function deleteFromHome(summary: ProjectSummary): Promise<void> {
  const ok = await confirmDialog(`Delete “${summary.name}”? This removes the project only, not your video or activity files.`);
  if (!ok) return;
  try {
    await removeProject(summary);
  } catch (error) {
    useHomeAlerts.setState({ error: `Couldn't delete the project: ${errorText(error)}` });
  }
}

export function startFromVideo(): void {
  newProject();
  void importVideo();
}

export function startFromStrava(): void {
  newProject();
  accountServices.openStravaPicker();
}
