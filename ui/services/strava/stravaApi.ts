// Strava through the account service's proxy: every request, its error codes
// and the per-id Track cache.
import type { SavedActivity, StravaStatus } from '../../app/account/accountServices';
import type { Track } from '../../telemetry/track';
import { apiFetch, readJson } from '../apiFetch';
import { streamsToTrack, type StravaActivity, type StravaStreams } from './stravaTrack';

export const STRAVA_MESSAGES: Record<string, string> = {
  unauthorized: 'Sign in to Tessaloom to use Strava.',
  not_configured: "Strava import isn't switched on yet. Try again later.",
  not_linked: "Strava isn't linked to your account any more. Connect it again.",
  not_found: "Strava couldn't find that activity.",
  not_yours: "This isn't one of your activities. Strava only lets Tessaloom read the linked account's.",
  strava_busy: 'Strava is busy right now. Try again in a few minutes.',
  rate_limited: 'Too many Strava requests. Try again in a few minutes.',
  bad_url: "That doesn't look like a Strava activity link.",
};

export class StravaError extends Error {
  constructor(readonly code: string) {
    super(STRAVA_MESSAGES[code] ?? `Strava request failed (${code})`);
    this.name = 'StravaError';
  }
}

let onNotLinked: () => void = () => undefined;
export function setNotLinkedHandler(handler: () => void): void {
  onNotLinked = handler;
}

export async function stravaRequest<T = Record<string, unknown>>(path: string, init: RequestInit = {}): Promise<T> {
  const response = await apiFetch(path, init);
  const body = await readJson(response);
  if (!response.ok) {
    const code = typeof body.error === 'string' ? body.error : String(response.status);
    if (code === 'not_linked') onNotLinked();
    throw new StravaError(code);
  }
  return body as T;
}

const post = (body: unknown): RequestInit => ({ method: 'POST', body: JSON.stringify(body) });

export const getStravaStatus = () => stravaRequest<StravaStatus>('/v1/strava/status');
export const startStravaConnect = (client: 'desktop' | 'web') =>
  stravaRequest<{ url?: string }>('/v1/strava/connect', post({ client }));
export const unlinkStrava = () => stravaRequest('/v1/strava/disconnect', { method: 'POST', body: '{}' });

export async function listActivities(options: { after?: number; before?: number; page?: number; perPage?: number } = {}): Promise<StravaActivity[]> {
  const query = new URLSearchParams();
  if (options.after) query.set('after', String(Math.floor(options.after)));
  if (options.before) query.set('before', String(Math.floor(options.before)));
  query.set('page', String(options.page ?? 1));
  query.set('per_page', String(options.perPage ?? 100));
  const body = await stravaRequest<{ activities?: StravaActivity[] }>('/v1/strava/activities?' + query.toString());
  return body.activities ?? [];
}

export async function getActivity(id: string): Promise<StravaActivity> {
  return (await stravaRequest<{ activity: StravaActivity }>('/v1/strava/activities/' + id)).activity;
}

export async function getStreams(id: string): Promise<StravaStreams> {
  return (await stravaRequest<{ streams: StravaStreams }>('/v1/strava/activities/' + id + '/streams')).streams;
}

export async function listSaved(): Promise<SavedActivity[]> {
  return (await stravaRequest<{ activities?: SavedActivity[] }>('/v1/strava/saved')).activities ?? [];
}

export async function saveActivity(id: string): Promise<void> {
  await stravaRequest('/v1/strava/saved', post({ id: String(id) }));
}

export async function removeSaved(id: string): Promise<void> {
  await stravaRequest('/v1/strava/saved/' + id, { method: 'DELETE' });
}

export async function resolveStravaInput(input: { id: string } | { short: string } | null): Promise<string | null> {
  if (!input) return null;
  if ('id' in input) return input.id;
  const body = await stravaRequest<{ id?: string | number }>('/v1/strava/resolve?url=' + encodeURIComponent(input.short));
  return body.id === undefined || body.id === null ? null : String(body.id);
}

const trackCache = new Map<string, Promise<Track>>();

export function fetchStravaTrack(id: string | number): Promise<Track> {
  const key = String(id);
  const known = trackCache.get(key);
  if (known) return known;
  const pending = Promise.all([getActivity(key), getStreams(key)]).then(([activity, streams]) => streamsToTrack(activity, streams));
  trackCache.set(key, pending);
  pending.catch(() => {
    if (trackCache.get(key) === pending) trackCache.delete(key);
  });
  return pending;
}

export function clearStravaTrackCache(): void {
  trackCache.clear();
}
