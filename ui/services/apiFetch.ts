// The one client of the account service used by sign-in, Strava and
// publishing.
import { isWeb } from '../app/platform';
import { apiBase } from './apiBase';
import { SERVER_UNREACHABLE, SESSION_EXPIRED, endSession, sessionToken } from './session';

export const API_TIMEOUT_MS = 15_000;

// The body is read completely, so the answer can be read again.
export async function apiFetch(path: string, init: RequestInit = {}, token: string | null = sessionToken()): Promise<Response> {
  const headers = new Headers({ 'content-type': 'application/json' });
  new Headers(init.headers).forEach((value, key) => headers.set(key, value));
  if (token && !isWeb) headers.set('authorization', 'Bearer ' + token);
  const internal = new AbortController();
  const timer = setTimeout(() => internal.abort(), API_TIMEOUT_MS);
  try {
    const response = await fetch(apiBase() + path, {
      ...init,
      headers,
      credentials: isWeb ? 'same-origin' : 'omit',
      signal: init.signal ?? internal.signal,
    });
    const text = await response.text();
    if (response.status === 401 && token && token === sessionToken() && !path.startsWith('/api/auth/')) {
      endSession(SESSION_EXPIRED);
    }
    return new Response(text === '' || response.status === 204 ? null : text, {
      status: response.status,
      statusText: response.statusText,
      headers: response.headers,
    });
  } catch (error) {
    if (error instanceof TypeError || (error instanceof DOMException && error.name === 'AbortError')) {
      throw new Error(SERVER_UNREACHABLE);
    }
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

export async function readJson(response: Response): Promise<Record<string, unknown>> {
  try {
    const parsed: unknown = JSON.parse(await response.clone().text());
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export function authTokenFrom(response: Response, body: Record<string, unknown>): string | null {
  const header = response.headers.get('set-auth-token');
  if (header) return header;
  if (typeof body.token === 'string' && body.token) return body.token;
  const session = body.session as Record<string, unknown> | undefined;
  if (session && typeof session === 'object' && typeof session.token === 'string' && session.token) return session.token;
  return null;
}

export function messageOf(body: Record<string, unknown>): string | null {
  if (typeof body.message === 'string' && body.message) return body.message;
  if (typeof body.error === 'string' && body.error) return body.error;
  return null;
}
