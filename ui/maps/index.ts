// The map layer: basemap catalogue, slippy-map arithmetic and tile loading.
export { BASEMAPS, TILE_SIZE, basemapBackground, basemapFor, effectiveBasemap } from './basemaps';
export type { Basemap, BasemapStyle } from './basemaps';
export { USGS_COVERAGE, tileInUsgsCoverage, tileSource } from './coverage';
export { fitZoom, lonLatToPixel, tileLayout } from './mercator';
export type { GeoBounds, Rect, TileLayout } from './mercator';
export { blankTile, recolorPixels, recolorTile } from './recolor';
export type { RecolorMode } from './recolor';
export {
  PRELOAD_IMAGE_LIMIT, getTile, holdTileCache, isTilePending, loadTile, prefetchTile, renderUntilTilesLoaded,
  retryFailedTiles, setMapCartoKey, tileGeneration,
} from './tileLoader';
export { browserTileUrl } from './tileUrls';
export { setTileImageSource } from './tileImage';
export type { TileImageSource } from './tileImage';
