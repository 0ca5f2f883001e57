// Decoded images by URL (custom icons, image gauges). Renderers never wait:
// they draw what has loaded and pick the rest up on a later frame.
import { type PixelImage, loadImage } from '../pixels/pixelPlatform';
import { BoundedCache } from './boundedCache';

export const IMAGE_CACHE_LIMIT = 256;

interface ImageEntry {
  image: PixelImage | null;
}

const images = new BoundedCache<string, ImageEntry>(IMAGE_CACHE_LIMIT);
const pending = new Set<Promise<void>>();
let loadedCount = 0;

// Keeps a load in the set that waitForImages waits on until it settles.
export function trackImageLoad(load: Promise<unknown>): void {
  const settled: Promise<void> = load.then(
    () => undefined,
    () => undefined,
  );
  pending.add(settled);
  void settled.then(() => pending.delete(settled));
}

export function noteImageLoaded(): void {
  loadedCount += 1;
}

export function getImage(url: string): PixelImage | null {
  if (typeof url !== 'string' || url === '') return null;
  const known = images.get(url);
  if (known) return known.image;
  const entry: ImageEntry = { image: null };
  images.set(url, entry);
  trackImageLoad(
    loadImage(url).then(
      (image) => {
        entry.image = image;
        noteImageLoaded();
      },
      () => console.warn(`image failed to load: ${url.slice(0, 80)}`),
    ),
  );
  return null;
}

export async function waitForImages(): Promise<void> {
  await Promise.all([...pending]);
}

export function imagesLoadedCount(): number {
  return loadedCount;
}

// Icon rasters are kept: they do not depend on the project.
export function clearImageCache(): void {
  images.clear();
}
