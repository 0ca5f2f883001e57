// What the frames need from the network before the first one is drawn: map
// tiles and place names. The user's cancel cuts either wait short.
import type { Gauge, Source } from '../../app/store/projectModel';
import { preloadPlaceLabels } from '../../telemetry/places';
import { preloadMapTiles } from '../../gauges/render/preloadMapTiles';
import { CANCELLED, untilCancelled } from './waits';
import { useAppStore } from '../../app/store';

export interface PreloadRange {
  inSec: number;
  outSec: number;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

export function preloadWarning(tiles: number, places: number): string {
  const parts: string[] = [];
  if (tiles > 0) parts.push(`${plural(tiles, 'map tile')} unavailable — check your connection`);
  if (places > 0) parts.push(`${plural(places, 'street name lookup')} failed — check your connection`);
  return parts.join('; ');
}

// The warning text, or CANCELLED when the user cancelled a wait.
export async function preloadForExport(
  gauges: readonly Gauge[], sources: readonly Source[], width: number, height: number, range: PreloadRange,
): Promise<string | typeof CANCELLED> {
  const tiles = await untilCancelled(preloadMapTiles(gauges, sources, width, height, { inPoint: range.inSec, outPoint: range.outSec }));
  if (tiles === CANCELLED) return CANCELLED;
  let places = 0;
  if (gauges.some((g) => g.visible !== false && g.variant === 'place')) {
    useAppStore.getState().setExporting({ diag: 'looking up street names…' });
    const failed = await untilCancelled(preloadPlaceLabels(gauges, sources));
    if (failed === CANCELLED) return CANCELLED;
    places = failed;
  }
  return preloadWarning(tiles, places);
}
