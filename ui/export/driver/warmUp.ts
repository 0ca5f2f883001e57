// Before the first frame is timed: one frame drawn so images start loading,
// then every pending image and the fonts the gauges use.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../../gauges/draw/context';
import { drawOverlay, loadFonts, type RenderEnv } from '../../gauges/render';
import { waitForImages } from '../../gauges/images/imageCache';

export async function warmUpRender(ctx: Ctx2D, gauges: readonly Gauge[], env: RenderEnv): Promise<void> {
  drawOverlay(ctx, gauges, env);
  await waitForImages();
  const families = new Set<string>(['Inter Variable']);
  for (const g of gauges) {
    if (g.style?.value?.family) families.add(g.style.value.family);
    if (g.style?.label?.family) families.add(g.style.label.family);
  }
  await loadFonts([...families]);
}
