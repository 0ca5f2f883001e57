// One step of the watch folder: which new activity files are ready to import.

export interface WatchState {
  dir: string;
  seen: string[];
  pending: Record<string, number>;
}

export interface WatchFile {
  path: string;
  size: number;
  mtimeMs: number;
}

const SETTLED_MS = 60_000;
const isActivityFile = (path: string) => /\.(fit|gpx)$/i.test(path);

function wellFormed(state: unknown): state is WatchState {
  if (!state || typeof state !== 'object') return false;
  const s = state as Partial<WatchState>;
  return Array.isArray(s.seen) && !!s.pending && typeof s.pending === 'object' && !Array.isArray(s.pending);
}

export function advanceWatchScan(
  state: WatchState | null | undefined,
  dir: string,
  files: readonly WatchFile[],
  now: number,
): { state: WatchState; ready: string[] } {
  const activity = files.filter((f) => isActivityFile(f.path));
  if (!wellFormed(state) || state.dir !== dir)
    return { state: { dir, seen: activity.map((f) => f.path), pending: {} }, ready: [] };
  const seen = new Set(state.seen);
  const ready: string[] = [];
  const pending: Record<string, number> = {};
  for (const file of activity) {
    if (seen.has(file.path)) continue;
    const settled = (Object.hasOwn(state.pending, file.path) && state.pending[file.path] === file.size) || now - file.mtimeMs > SETTLED_MS;
    if (settled) {
      ready.push(file.path);
      seen.add(file.path);
    } else pending[file.path] = file.size;
  }
  const present = new Set(activity.map((f) => f.path));
  return { state: { dir, seen: [...seen].filter((p) => present.has(p)), pending }, ready };
}
