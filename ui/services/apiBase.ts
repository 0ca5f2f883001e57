// Where the account service is. With none configured (no host handed over by
// the shell and nothing under `overlay.apiBase`) the desktop talks to the
// built-in local account service on the application's own scheme.
import { readPref } from '../app/store';
import { serviceHosts } from '../app/serviceHosts';
import { isWeb } from '../app/platform';

export const API_BASE_KEY = 'overlay.apiBase';
export const LOCAL_ACCOUNT_PATH = '/__account';

function appOrigin(): string {
  return (typeof window !== 'undefined' && window.__TESSALOOM_NATIVE__?.origin) || 'tessaloom://app';
}

export function localApiBase(): string {
  return appOrigin() + LOCAL_ACCOUNT_PATH;
}

export function defaultApiBase(): string {
  return serviceHosts().apiBase || localApiBase();
}

export function siteUrl(): string {
  return serviceHosts().siteUrl;
}

export const signupUrl = () => siteUrl() + '/signup';
export const accountUrl = () => siteUrl() + '/account';
export const resetPasswordUrl = () => siteUrl() + '/reset-password';

export function apiBase(): string {
  if (isWeb) return '';
  return readPref(API_BASE_KEY) || defaultApiBase();
}

export function isCustomApiBase(): boolean {
  return apiBase() !== defaultApiBase();
}

// True when requests go to the built-in local service, which can do only
// what needs no online service.
export function usesLocalAccountService(): boolean {
  return !isWeb && apiBase() === localApiBase();
}
