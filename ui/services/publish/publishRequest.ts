// The one request of publishing: POST /v1/profiles with its own 60-second
// limit in place of the client's 15 seconds.
import { apiFetch, readJson } from '../apiFetch';

export const PUBLISH_TIMEOUT_MS = 60_000;

export type PublishActivity = 'walker' | 'runner' | 'cyclist' | 'carMoto';

export interface PublishRequest {
  localId: string;
  name?: string;
  description?: string;
  activity: PublishActivity;
  template: unknown;
  thumbnailBase64?: string;
}

export interface Published {
  id: string;
  url: string;
  thumbDropped: boolean;
}

export class PublishError extends Error {
  constructor(message: string, readonly code?: string) {
    super(message);
  }
}

export async function publishProfile(request: PublishRequest): Promise<Published> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), PUBLISH_TIMEOUT_MS);
  let response: Response;
  try {
    response = await apiFetch('/v1/profiles', { method: 'POST', body: JSON.stringify(request), signal: abort.signal });
  } finally {
    clearTimeout(timer);
  }
  const body = await readJson(response);
  if (body.code === 'username_required') throw new PublishError('Pick a username on your account page first', 'username_required');
  if (response.status === 401) throw new PublishError('Your session expired — sign in again');
  if (body.error === 'rate_limited') throw new PublishError('Too many publishes — try again in an hour');
  const { id, url } = body;
  if (!response.ok || id === undefined || id === null || id === '' || typeof url !== 'string' || !url) {
    throw new PublishError(typeof body.error === 'string' && body.error ? body.error : `publish failed (${response.status})`);
  }
  return { id: String(id), url, thumbDropped: body.thumbDropped === true };
}
