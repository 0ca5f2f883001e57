// What the editor and settings use of the account and Strava services. The
// account subsystem installs its implementation with `provideAccountServices`;
// until then every Strava call fails with one honest message, usage events are
// dropped.
import type { ComponentType } from 'react';
import { create } from 'zustand';
import { readPref, writePref } from '../store';
import type { Track } from '../commandTypes';
import { setStravaTrackFetcher } from '../commands';

export const STRAVA_NOT_AVAILABLE = 'Strava is not available yet.';

export interface StravaStatus {
  configured?: boolean;
  linked: boolean;
  eligible?: boolean;
  athlete?: { name: string } | null;
  linked_at?: number | null;
  linked_from?: string | null;
  saved_count?: number;
  [key: string]: unknown;
}

export interface SavedActivity {
  activity_id: string;
  name: string;
  distance: number;
  start_date: number;
}

export interface AccountServices {
  refreshStravaStatus(): Promise<StravaStatus>;
  disconnectStrava(): Promise<void>;
  listSaved(): Promise<SavedActivity[]>;
  removeSaved(id: string): Promise<void>;
  saveActivity(id: string): Promise<boolean>;
  fetchStravaTrack(id: string): Promise<Track>;
  openStravaPicker(): void;
  // Linking from onboarding; absent until the account work provides it.
  connectStrava?(): Promise<boolean>;
  cancelStravaConnect?(): void;
  trackEvent(name: string, props?: Record<string, unknown>): void;
  // The activity picker, for screens that show it in place of a dialog.
  StravaPicker?: ComponentType<{ embedded: true; onBack: () => void; onClose: () => void }>;
}

const unavailable = async (): Promise<never> => {
  throw new Error(STRAVA_NOT_AVAILABLE);
};

const fallback: AccountServices = {
  refreshStravaStatus: unavailable,
  disconnectStrava: unavailable,
  listSaved: unavailable,
  removeSaved: unavailable,
  saveActivity: async () => false,
  fetchStravaTrack: unavailable,
  openStravaPicker: () => useStrava.setState({ error: STRAVA_NOT_AVAILABLE }),
  trackEvent: () => undefined,
};

export const accountServices: AccountServices = { ...fallback };

export function provideAccountServices(services: Partial<AccountServices>): void {
  Object.assign(accountServices, services);
}

setStravaTrackFetcher((id) => accountServices.fetchStravaTrack(id));

export type StravaDialog = 'picker' | null;

export interface MatchedActivity {
  id: string | number;
  name?: string;
  start_date?: string | number;
  distance?: number;
  moving_time?: number;
  timezone?: string;
  [key: string]: unknown;
}

interface StravaState {
  status: StravaStatus | null;
  error: string | null;
  loading: boolean;
  dialog: StravaDialog;
  connecting: boolean;
  startPicker: boolean;
  // The activity offered for the clip just added, as the activity list gave it.
  match: MatchedActivity | null;
  open(dialog: StravaDialog): void;
}

export const useStrava = create<StravaState>()((set) => ({
  status: null, error: null, loading: false, dialog: null, connecting: false, startPicker: false, match: null,
  open: (dialog) => set({ dialog }),
}));

// One status request at a time; answers that arrive after a reset are dropped.
let inFlight: Promise<StravaStatus | null> | null = null;
let resetGeneration = 0;
const resetHooks: (() => void)[] = [];

export function onStravaReset(hook: () => void): void {
  resetHooks.push(hook);
}

export function refreshStravaStatus(): Promise<StravaStatus | null> {
  if (inFlight) return inFlight;
  const generation = resetGeneration;
  useStrava.setState({ loading: true });
  let request: Promise<StravaStatus | null> | undefined = undefined;
  request = (async () => {
    try {
      const status = await accountServices.refreshStravaStatus();
      if (generation !== resetGeneration) return null;
      useStrava.setState({ status, error: null });
      return status;
    } catch (error) {
      if (generation === resetGeneration) useStrava.setState({ error: error instanceof Error ? error.message : String(error) });
      return null;
    } finally {
      if (inFlight === request) {
        inFlight = null;
        useStrava.setState({ loading: false });
      }
    }
  })();
  inFlight = request;
  return request;
}

// The signed-in account changed: nothing of the last one's Strava stays.
export function resetStrava(): void {
  resetGeneration++;
  inFlight = null;
  for (const hook of resetHooks) hook();
  useStrava.setState({ status: null, error: null, loading: false, startPicker: false, match: null, dialog: null });
}

export function stravaReady(): boolean {
  const status = useStrava.getState().status;
  return !!status && status.configured !== false && status.linked && status.eligible !== false;
}

export const STRAVA_PREFS_KEY = 'overlay.stravaPrefs';

interface StravaPrefs {
  suggest: boolean;
  watch: boolean;
  set(patch: Partial<Pick<StravaPrefs, 'suggest' | 'watch'>>): void;
}

function loadPrefs(): { suggest: boolean; watch: boolean } {
  try {
    const raw = JSON.parse(readPref(STRAVA_PREFS_KEY) ?? '{}') as Record<string, unknown>;
    return { suggest: raw.suggest !== false, watch: raw.watch !== false };
  } catch {
    return { suggest: true, watch: true };
  }
}

export const useStravaPrefs = create<StravaPrefs>()((set, get) => ({
  ...loadPrefs(),
  set(patch) {
    set(patch);
    const { suggest, watch } = get();
    writePref(STRAVA_PREFS_KEY, JSON.stringify({ suggest, watch }));
  },
}));
