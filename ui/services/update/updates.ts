// The background update check and the install-and-restart steps around the
// shell's updater and process plugins.
import { create } from 'zustand';
import { invoke, listen } from '../../app/bridge/core';
import { confirmDialog } from '../../app/dialogs';
import { readPref, useAppStore, writePref } from '../../app/store';

export const UPDATE_DISMISSED_KEY = 'overlay.updateDismissed';
export const UPDATE_FIRST_CHECK_MS = 8_000;
export const UPDATE_CHECK_INTERVAL_MS = 21_600_000;

export interface UpdateHandle {
  rid: number;
  version: string;
}

interface UpdateState {
  update: UpdateHandle | null;
  dismissed: boolean;
  progress: number | null;
  error: string | null;
  installed: boolean;
  started: boolean;
}

export const useUpdate = create<UpdateState>()(() => ({
  update: null, dismissed: false, progress: null, error: null, installed: false, started: false,
}));

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export async function checkForUpdate(): Promise<UpdateHandle | null> {
  const answer = await invoke<UpdateHandle | null>('plugin:updater|check');
  return answer && typeof answer.version === 'string' ? answer : null;
}

export async function restartApp(): Promise<void> {
  await invoke('plugin:process|restart');
}

async function runCheck(): Promise<void> {
  if (useUpdate.getState().started) return;
  try {
    const update = await checkForUpdate();
    // An installation that began meanwhile keeps its handle.
    if (!update || useUpdate.getState().started) return;
    useUpdate.setState({ update, dismissed: readPref(UPDATE_DISMISSED_KEY) === update.version });
  } catch {
    // a failed check stays silent; the next one tries again
  }
}

// Starts the checks; the returned function stops them.
export function startUpdateChecks(): () => void {
  let interval: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    void runCheck();
    interval = setInterval(() => void runCheck(), UPDATE_CHECK_INTERVAL_MS);
  }, UPDATE_FIRST_CHECK_MS);
  return () => {
    clearTimeout(first);
    if (interval) clearInterval(interval);
  };
}

export function dismissUpdate(): void {
  const { update } = useUpdate.getState();
  if (!update) return;
  writePref(UPDATE_DISMISSED_KEY, update.version);
  useUpdate.setState({ dismissed: true });
}

let channelCount = 0;

interface ProgressEvent {
  event: 'Started' | 'Progress' | 'Finished';
  data?: { contentLength?: number; chunkLength?: number };
}

export async function restartToUpdate(): Promise<void> {
  const store = useAppStore.getState();
  if (store.exporting.active) return;
  if (store.dirty && !(await confirmDialog('Discard unsaved changes and restart to update?'))) return;
  try {
    await restartApp();
  } catch (error) {
    useUpdate.setState({ error: messageOf(error) });
  }
}

export async function installUpdate(): Promise<void> {
  const { update } = useUpdate.getState();
  if (!update) return;
  useUpdate.setState({ started: true, error: null, progress: 0 });
  const channel = `updater-progress/${++channelCount}`;
  let total = 0;
  let downloaded = 0;
  const stop = listen<ProgressEvent>(channel, ({ payload }) => {
    if (payload.event === 'Started') total = payload.data?.contentLength ?? 0;
    if (payload.event === 'Progress') {
      downloaded += payload.data?.chunkLength ?? 0;
      if (total > 0) useUpdate.setState({ progress: Math.min(99, Math.floor((downloaded / total) * 100)) });
    }
  });
  try {
    await invoke('plugin:updater|download_and_install', { rid: update.rid, onEvent: channel });
  } catch (error) {
    useUpdate.setState({ started: false, progress: null, error: messageOf(error) });
    return;
  } finally {
    stop();
  }
  useUpdate.setState({ progress: null, installed: true });
  await restartToUpdate();
}
