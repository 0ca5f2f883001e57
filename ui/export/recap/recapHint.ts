// The line under the add button: what was loaded and what of it is left out.
import type { ActivitySummary } from './recapTypes';

export const RECAP_HINT = 'FIT, GPX, CSV or VBO — select a whole folder’s files at once.';

export function recapCounts(summaries: Iterable<ActivitySummary>, from: number | null, to: number | null) {
  let loaded = 0, outside = 0, undated = 0;
  for (const s of summaries) {
    loaded++;
    if (typeof s.startUnix !== 'number' || !Number.isFinite(s.startUnix)) undated++;
    else if (from !== null && to !== null && (s.startUnix < from || s.startUnix >= to)) outside++;
  }
  return { loaded, outside, undated };
}

export function recapHint(loaded: number, outside: number, undated: number, unreadable: number): string {
  if (loaded === 0 && unreadable === 0) return RECAP_HINT;
  const notes = [`${loaded} loaded`];
  if (outside) notes.push(`${outside} outside the dates`);
  if (undated) notes.push(`${undated} with no date`);
  if (unreadable) notes.push(`${unreadable} unreadable`);
  return `${RECAP_HINT} ${notes.join(', ')}.`;
}
