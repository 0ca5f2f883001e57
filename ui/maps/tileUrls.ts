// Where the browser editor loads tiles from; the desktop asks `fetch_map_tile`.
import { serviceHosts } from '../app/serviceHosts';

export function browserTileUrl(provider: string, z: number, x: number, y: number, key: string | null): string {
  const hosts = serviceHosts();
  if (provider === 'usgs-imagery') return `${hosts.usgsTiles}/arcgis/rest/services/USGSImageryOnly/MapServer/tile/${z}/${y}/${x}`;
  if (provider === 'carto-dark' || provider === 'carto-light') {
    const style = provider === 'carto-dark' ? 'dark_all' : 'light_all';
    return `${hosts.cartoTiles}/${style}/${z}/${x}/${y}.png?key=${encodeURIComponent(key ?? '')}`;
  }
  return `${hosts.osmTiles}/${z}/${x}/${y}.png`;
}

export function sniffTileMime(bytes: Uint8Array): string {
  return bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xd8 ? 'image/jpeg' : 'image/png';
}

// A failure that means "no such tile": its text holds 404 as a word.
export function isNotFoundError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error);
  return /\b404\b/.test(text);
}
