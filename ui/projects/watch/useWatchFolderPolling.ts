// Mounted once by the shell: loads the drafts, remembers the active profile
// and scans the watched folder every 30 seconds, one scan at a time.
import { useEffect } from 'react';
import { listDrafts } from '../../app/commands';
import { useAppStore } from '../../app/store';
import { scanFailureText, scanWatchFolder } from './scanWatchFolder';
import { LAST_PROFILE_KEY, writeJsonPref } from './watchPrefs';
import { keepDrafts, useWatchFolder } from './watchStore';

export const WATCH_POLL_MS = 30_000;

export function startWatchPolling(dir: string, scan: (dir: string) => Promise<void> = scanWatchFolder): () => void {
  let running = false;
  let stopped = false;
  const tick = async () => {
    if (running || stopped) return;
    running = true;
    try {
      await scan(dir);
    } catch (error) {
      if (!stopped) useWatchFolder.setState({ scanError: scanFailureText(dir, error) });
    } finally {
      running = false;
    }
  };
  void tick();
  const timer = setInterval(() => void tick(), WATCH_POLL_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}

export function useWatchFolderPolling(): void {
  const dir = useWatchFolder((s) => s.dir);
  useEffect(() => {
    listDrafts().then((list) => useWatchFolder.setState({ drafts: keepDrafts(list) })).catch(() => undefined);
    return useAppStore.subscribe((s, prev) => {
      if (s.activeProfileId && s.activeProfileId !== prev.activeProfileId) writeJsonPref(LAST_PROFILE_KEY, s.activeProfileId);
    });
  }, []);
  useEffect(() => (dir ? startWatchPolling(dir) : undefined), [dir]);
}
