// The watch folder's preferences: JSON values in local storage, absent or
// unreadable ones read as null.
import { readPref, removePref, writePref } from '../../app/store';

export const WATCH_DIR_KEY = 'overlay.watchDir';
export const WATCH_STATE_KEY = 'overlay.watchState';
export const LAST_PROFILE_KEY = 'overlay.lastProfile';
export const STRAVA_WATCH_KEY = 'overlay.stravaWatch';

export function readJsonPref<T = unknown>(key: string): T | null {
  const raw = readPref(key);
  if (raw === null) return null;
  try {
    return JSON.parse(raw) as T;
  } catch {
    return null;
  }
}

export function writeJsonPref(key: string, value: unknown): void {
  if (value === null || value === undefined) removePref(key);
  else writePref(key, JSON.stringify(value));
}
