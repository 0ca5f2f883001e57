// The activity files loaded into the recap dialog, read one after another.
import { useCallback, useRef, useState } from 'react';
import { parseTelemetry } from '../../app/commands';
import { openDialog } from '../../app/dialogs';
import { summarizeActivity } from './summarizeActivity';
import type { ActivitySummary } from './recapTypes';

export const ACTIVITY_FILTERS = [{ name: 'Activities', extensions: ['fit', 'gpx', 'csv', 'vbo'] }];

export function useRecapLibrary() {
  const [summaries, setSummaries] = useState<ReadonlyMap<string, ActivitySummary>>(new Map());
  const [unreadable, setUnreadable] = useState(0);
  const [busy, setBusy] = useState<string | null>(null);
  const known = useRef(new Set<string>());

  const addFiles = useCallback(async () => {
    const picked = await openDialog({ multiple: true, filters: ACTIVITY_FILTERS });
    const paths = (picked === null ? [] : Array.isArray(picked) ? picked : [picked]).filter((p) => !known.current.has(p));
    const fresh = [...new Set(paths)];
    for (const p of fresh) known.current.add(p);
    try {
      for (let i = 0; i < fresh.length; i++) {
        setBusy(`Reading ${i + 1} / ${fresh.length}…`);
        const path = fresh[i];
        try {
          const summary = summarizeActivity(await parseTelemetry(path));
          setSummaries((m) => new Map(m).set(path, summary));
        } catch {
          known.current.delete(path);
          setUnreadable((n) => n + 1);
        }
      }
    } finally {
      setBusy(null);
    }
  }, []);

  return { summaries, unreadable, busy, addFiles };
}
