// The watched folder, its drafts and what the drafts section says.
import { create } from 'zustand';
import type { Frame } from '../../app/store/projectModel';
import type { ProjectFile } from '../../editor/project/projectFile';
import { WATCH_DIR_KEY, readJsonPref, writeJsonPref } from './watchPrefs';

export interface Draft {
  id: string;
  createdAt: number;
  name: string;
  activity?: string;
  activityPath: string;
  frame?: Frame;
  videoPath?: string;
  tzHours?: number;
  file: ProjectFile;
}

export interface WatchFolderState {
  drafts: Draft[];
  dir: string | null;
  toast: Draft | null;
  error: string | null;
  scanError: string | null;
  opening: string | null;
}

const storedDir = (): string | null => {
  const dir = readJsonPref(WATCH_DIR_KEY);
  return typeof dir === 'string' && dir ? dir : null;
};

export const useWatchFolder = create<WatchFolderState>()(() => ({
  drafts: [], dir: storedDir(), toast: null, error: null, scanError: null, opening: null,
}));

export function setWatchDir(dir: string | null): void {
  writeJsonPref(WATCH_DIR_KEY, dir);
  useWatchFolder.setState({ dir, error: null, scanError: null });
}

export function putDraftFirst(draft: Draft): void {
  const rest = useWatchFolder.getState().drafts.filter((d) => d.id !== draft.id);
  useWatchFolder.setState({ drafts: [draft, ...rest] });
}

export function replaceDraft(draft: Draft): void {
  useWatchFolder.setState({ drafts: useWatchFolder.getState().drafts.map((d) => (d.id === draft.id ? draft : d)) });
}

export function keepDrafts(list: unknown[]): Draft[] {
  return list
    .filter((d): d is Draft => !!d && typeof d === 'object' && typeof (d as Draft).id === 'string' && !!(d as Draft).file)
    .sort((a, b) => (Number(b.createdAt) || 0) - (Number(a.createdAt) || 0));
}
