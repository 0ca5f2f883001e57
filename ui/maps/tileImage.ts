// One tile image: on the desktop the bytes of `fetch_map_tile`, in the
// browser the tile server's URL, decoded by an image element.
import { fetchMapTile } from '../app/commands';
import { isDesktop } from '../app/platform';
import { cartoKeyFor } from './cartoKey';
import { browserTileUrl, sniffTileMime } from './tileUrls';

export const TILE_LOAD_TIMEOUT_MS = 15_000;

export type TileImageSource = (provider: string, z: number, x: number, y: number) => Promise<CanvasImageSource>;

let injected: TileImageSource | null = null;

// Tests, the render tool and benchmarks hand the loader tiles of their own
// (a folder of z/x/y.png files, generated images); null restores the network.
export function setTileImageSource(source: TileImageSource | null): TileImageSource | null {
  const previous = injected;
  injected = source;
  return previous;
}

export function tileImageSource(): TileImageSource | null {
  return injected;
}

export function loadImageElement(src: string, crossOrigin: string | null): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    const detach = () => {
      img.onload = null;
      img.onerror = null;
    };
    const timer = setTimeout(() => {
      detach();
      img.src = '';
      reject(new Error('tile load timed out'));
    }, TILE_LOAD_TIMEOUT_MS);
    img.onload = () => {
      clearTimeout(timer);
      detach();
      resolve(img);
    };
    img.onerror = () => {
      clearTimeout(timer);
      detach();
      reject(new Error('tile decode failed'));
    };
    if (crossOrigin) img.crossOrigin = crossOrigin;
    img.src = src;
  });
}

export async function loadTileImage(provider: string, z: number, x: number, y: number): Promise<CanvasImageSource> {
  if (injected) return injected(provider, z, x, y);
  if (!isDesktop()) return loadImageElement(browserTileUrl(provider, z, x, y, cartoKeyFor(provider)), 'anonymous');
  const bytes = new Uint8Array(await fetchMapTile(provider, z, x, y, cartoKeyFor(provider)));
  const url = URL.createObjectURL(new Blob([bytes], { type: sniffTileMime(bytes) }));
  try {
    return await loadImageElement(url, null);
  } finally {
    URL.revokeObjectURL(url);
  }
}
