// Loads the basemap tiles an export will draw before its first frame.
import type { Gauge, Source } from '../../app/store/projectModel';
import { PRELOAD_IMAGE_LIMIT, holdTileCache, loadTile, prefetchTile, retryFailedTiles } from '../../maps/tileLoader';
import { setPixelScale } from '../draw/scale';
import { exportTileLists } from '../renderers/maps/exportTiles';

export interface MapTilePreload {
  failed: number;
  requested: number;
  // Tiles of 3-D views left out by the per-export cap.
  skipped: number;
}

export async function preloadMapTileReport(
  gauges: readonly Gauge[], sources: readonly Source[], W: number, H: number,
  range: { inPoint?: number | null; outPoint?: number | null } = {},
): Promise<MapTilePreload> {
  retryFailedTiles();
  const release = holdTileCache();
  try {
    const scale = Math.min(W, H) / 1080;
    setPixelScale(scale);
    const loads: Promise<boolean>[] = [];
    let skipped = 0;
    for (const { list, is3d } of exportTileLists(gauges, sources, W, H, range, scale)) {
      skipped += list.skipped;
      list.tiles.forEach((t, k) => {
        const image = !is3d || k < PRELOAD_IMAGE_LIMIT;
        loads.push(image ? loadTile(list.provider, list.z, t.x, t.y) : prefetchTile(list.provider, list.z, t.x, t.y));
      });
    }
    const results = await Promise.all(loads);
    return { failed: results.filter((ok) => !ok).length, requested: results.length, skipped };
  } finally {
    release();
  }
}

export async function preloadMapTiles(
  gauges: readonly Gauge[], sources: readonly Source[], W: number, H: number,
  range: { inPoint?: number | null; outPoint?: number | null } = {},
): Promise<number> {
  return (await preloadMapTileReport(gauges, sources, W, H, range)).failed;
}
