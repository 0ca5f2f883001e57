// What the progress card shows: the job running or last run, its outcome and
// the retry it offers.
import { create } from 'zustand';
import { useAppStore } from '../../app/store';

export type ExportOutcome =
  | { kind: 'done'; text: string; path: string }
  | { kind: 'cancelled'; text: string }
  | { kind: 'error'; prefix: string; raw: string };

export interface ExportJobsState {
  current: { name: string; settingsLine: string } | null;
  result: ExportOutcome | null;
  retry: (() => void) | null;
  dismiss(): void;
}

export const useExportJobs = create<ExportJobsState>()((set) => ({
  current: null,
  result: null,
  retry: null,
  dismiss: () => set({ result: null, retry: null }),
}));

let seenGen = useAppStore.getState().projectGen;
useAppStore.subscribe((s) => {
  if (s.projectGen === seenGen) return;
  seenGen = s.projectGen;
  useExportJobs.setState({ result: null, retry: null });
});
