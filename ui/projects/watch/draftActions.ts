// Opening and deleting drafts.
import { deleteDraft } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { confirmDialog } from '../../app/dialogs';
import { useAppStore } from '../../app/store';
import { applyProjectFile, projectFileText } from '../../editor/project/projectFile';
import { fitGaugesToProject } from '../../gauges/files/fitToProject';
import { showEditor } from '../projectsHome';
import { type Draft, useWatchFolder } from './watchStore';

export type OpenDraftHandler = (file: Draft['file'], frame: Draft['frame']) => void;

export async function openDraft(draft: Draft, onOpenDraft?: OpenDraftHandler): Promise<void> {
  if (onOpenDraft) {
    useWatchFolder.setState({ toast: null });
    onOpenDraft(draft.file, draft.frame);
    return;
  }
  if (useAppStore.getState().dirty && !(await confirmDialog('Discard unsaved changes and open this draft?'))) return;
  useWatchFolder.setState({ opening: draft.id });
  try {
    const skipped = await applyProjectFile(projectFileText(draft.file), null, () => undefined);
    if (skipped === null) return;
    const s = useAppStore.getState();
    s.setGauges(fitGaugesToProject(s.gauges, draft.frame), false);
    s.setExportSettings({ inSec: s.project.inPoint ?? 0, outSec: s.project.outPoint ?? 0 });
    useWatchFolder.setState({ toast: null });
    showEditor();
  } catch (error) {
    useWatchFolder.setState({ error: `Could not open draft: ${errorText(error)}` });
  } finally {
    useWatchFolder.setState({ opening: null });
  }
}

export async function removeDraft(id: string): Promise<void> {
  try {
    await deleteDraft(id);
    useWatchFolder.setState({ drafts: useWatchFolder.getState().drafts.filter((d) => d.id !== id), error: null });
  } catch (error) {
    useWatchFolder.setState({ error: `Could not delete draft: ${errorText(error)}` });
  }
}
