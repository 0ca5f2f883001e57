// The web services the interface talks to. The desktop shell hands over the
// hosts it was configured with; the site serving the browser editor may set
// `window.__TESSALOOM_SERVICES__`. Plain http is accepted for loopback only.

export interface ServiceHosts {
  osmTiles: string;
  cartoTiles: string;
  usgsTiles: string;
  nominatim: string;
  apiBase: string;
  siteUrl: string;
  updateEndpoint: string;
}

export const DEFAULT_SERVICE_HOSTS: Readonly<ServiceHosts> = Object.freeze({
  osmTiles: 'https://tile.openstreetmap.org',
  cartoTiles: 'https://basemaps.cartocdn.com',
  usgsTiles: 'https://basemap.nationalmap.gov',
  nominatim: 'https://nominatim.openstreetmap.org',
  // Empty: no account service configured; the built-in local one answers.
  apiBase: '',
  siteUrl: 'https://tessaloom.app',
  updateEndpoint: 'https://dl.tessaloom.app/update.json',
});

declare global {
  interface Window {
    __TESSALOOM_SERVICES__?: Partial<Record<keyof ServiceHosts, unknown>>;
  }
}

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

// The URL without trailing slashes, or null when it may not be used.
export function checkedServiceUrl(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.replace(/\/+$/, '');
  if (!text || /[\s?#@]/.test(text)) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol === 'https:') return text;
  if (url.protocol === 'http:' && LOOPBACK.has(url.hostname)) return text;
  return null;
}

export function readServiceHosts(given: Partial<Record<keyof ServiceHosts, unknown>> | undefined): ServiceHosts {
  const hosts: ServiceHosts = { ...DEFAULT_SERVICE_HOSTS };
  if (!given) return hosts;
  for (const key of Object.keys(DEFAULT_SERVICE_HOSTS) as (keyof ServiceHosts)[]) {
    const checked = checkedServiceUrl(given[key]);
    if (checked) hosts[key] = checked;
  }
  return hosts;
}

let cached: ServiceHosts | null = null;

export function serviceHosts(): ServiceHosts {
  if (cached) return cached;
  const w = typeof window === 'undefined' ? undefined : window;
  const given = w?.__TESSALOOM_NATIVE__?.services ?? w?.__TESSALOOM_SERVICES__;
  cached = readServiceHosts(given as Partial<Record<keyof ServiceHosts, unknown>> | undefined);
  return cached;
}

// Tests change the window's values between cases.
export function resetServiceHostsForTests(): void {
  cached = null;
}
