// The two network services the browser editor reaches itself: place names
// and the CARTO key check.
import { browserStore, putBrowserStore } from './browserDb';
import { serviceHosts } from '../serviceHosts';

const nominatimReverseUrl = () => `${serviceHosts().nominatim}/reverse`;
const cartoProbeUrl = () => `${serviceHosts().cartoTiles}/dark_all/12/1206/1539.png`;
const TIMEOUT_MS = 15_000;

async function fetchWithTimeout(url: string): Promise<Response> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), TIMEOUT_MS);
  try {
    return await fetch(url, { signal: controller.signal });
  } finally {
    clearTimeout(timer);
  }
}

// The shortest decimal text that reads back to the same number, never in
// exponent notation.
export function plainDecimal(x: number): string {
  const text = String(x);
  if (!/e/i.test(text)) return text;
  return x.toFixed(20).replace(/0+$/, '').replace(/\.$/, '');
}

export async function browserReverseGeocode(latArg: unknown, lonArg: unknown): Promise<[boolean, string]> {
  const lat = Number(latArg);
  const lon = Number(lonArg);
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || Math.abs(lat) > 90 || Math.abs(lon) > 180) {
    throw new Error('Coordinate out of range.');
  }
  const key = `geocode:${lat.toFixed(4)}:${lon.toFixed(4)}`;
  const cached = await browserStore(key);
  if (typeof cached === 'string') return [true, cached];
  const query = `?format=jsonv2&lat=${plainDecimal(lat)}&lon=${plainDecimal(lon)}&zoom=18&addressdetails=1`;
  const reply = await fetchWithTimeout(nominatimReverseUrl() + query);
  if (!reply.ok) throw new Error(`Geocoder returned ${reply.status}`);
  const text = JSON.stringify(await reply.json());
  await putBrowserStore(key, text).catch(() => undefined);
  return [false, text];
}

async function probeTile(url: string): Promise<Uint8Array> {
  const reply = await fetchWithTimeout(url);
  if (!reply.ok) throw new Error(`CARTO returned ${reply.status}`);
  return new Uint8Array(await reply.arrayBuffer());
}

export async function browserVerifyCartoKey(keyArg: unknown): Promise<boolean> {
  const key = String(keyArg ?? '').trim();
  if (!key) return false;
  const [plain, keyed] = await Promise.all([
    probeTile(cartoProbeUrl()),
    probeTile(`${cartoProbeUrl()}?key=${encodeURIComponent(key)}`),
  ]);
  if (plain.length !== keyed.length) return true;
  return plain.some((byte, i) => byte !== keyed[i]);
}
