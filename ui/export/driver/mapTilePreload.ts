// The tile loader draws each frame until its tiles have arrived
// (renderUntilTilesLoaded); a preload of the whole range ahead of the first
// frame belongs to the tile loader and is called from here once it offers one.
import type { Gauge, Source } from '../../app/store/projectModel';

export async function preloadMapTiles(
  _gauges: readonly Gauge[], _sources: readonly Source[], _width: number, _height: number,
  _range: { inSec: number; outSec: number },
): Promise<number> {
  return 0;
}
