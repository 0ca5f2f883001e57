// The layered send on this platform: ffmpeg on the desktop, the in-page
// encoder in the browser editor.
import { isDesktop } from '../../app/platform';
import { browserRoad } from './browserRoad';
import { desktopRoad } from './desktopRoad';
import type { ResolveLayersOptions, ResolveLayersResult } from './layerTypes';
import { runResolveLayers } from './runLayers';

export function exportResolveLayers(options: ResolveLayersOptions): Promise<ResolveLayersResult> {
  return runResolveLayers(options, (settings) => (isDesktop() ? desktopRoad(settings) : browserRoad(settings)));
}
