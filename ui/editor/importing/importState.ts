// The import-related store fields, typed as the editor reads them.
import { useAppStore } from '../../app/store';
import type { Activity } from '../../telemetry/activity';

export type GpmfScan = 'scanning' | 'none' | null;
export interface SourceFlash {
  id: string;
  note: string;
}
export interface ActivityGuess {
  activity: Activity;
  confident: boolean;
}

export const selectGpmfScan = (s: { gpmfScan: unknown }) => s.gpmfScan as GpmfScan;
export const selectSourceFlash = (s: { sourceFlash: unknown }) => s.sourceFlash as SourceFlash | null;
export const selectActivityGuess = (s: { activityGuess: unknown }) => s.activityGuess as ActivityGuess | null;

const FLASH_MS = 1200;

export function flashSource(id: string, note = ''): void {
  useAppStore.setState({ sourceFlash: { id, note } });
  setTimeout(() => {
    const current = selectSourceFlash(useAppStore.getState());
    if (current?.id === id) useAppStore.setState({ sourceFlash: null });
  }, FLASH_MS);
}

// "src_" + the time in base 36; a second id made in the same millisecond gets
// a suffix, so removing one source never removes two.
export function newSourceId(taken: readonly { id: string }[], now = Date.now()): string {
  const ids = new Set(taken.map((s) => s.id));
  const base = `src_${now.toString(36)}`;
  if (!ids.has(base)) return base;
  for (let n = 2; ; n++) if (!ids.has(`${base}_${n}`)) return `${base}_${n}`;
}
