// Layer files in the browser editor: the in-page encoder writes each one into
// the shared folder.
import { deleteFile } from '../../app/commands';
import { useAppStore } from '../../app/store';
import { exportBrowserCanvas } from '../../export/browser/exportBrowserCanvas';
import { isCancelRequested } from '../../export/driver/progress';
import { createCanvas } from '../../gauges/pixels/pixelPlatform';
import { renderUntilTilesLoaded } from '../../maps';
import type { Ctx2D } from '../../gauges/draw/context';
import type { LayerJob, LayerRoad, RoadSettings } from './layerRoad';

export function browserRoad(s: RoadSettings): LayerRoad {
  let frames = 0;
  async function render(job: LayerJob): Promise<boolean> {
    const { layer, env, offset, label } = job;
    const canvas = createCanvas(layer.width, layer.height);
    const ctx = canvas.getContext('2d', { alpha: true }) as Ctx2D | null;
    if (!ctx) throw new Error('This browser cannot draw the export frames.');
    let result: { framesWritten: number; cancelled: boolean };
    try {
      result = await exportBrowserCanvas({
        canvas,
        settings: {
          format: s.container, fps: s.fps, inSec: s.inSec, outSec: s.outSec, background: s.background, gpu: s.gpu,
          bitrateMbps: s.bitrateMbps, burnContainer: 'mp4', outputDir: s.layersDir, filePrefix: 'resolve',
        },
        outPath: layer.path,
        draw: async (time) => {
          env.t = time;
          await renderUntilTilesLoaded(() => {
            ctx.clearRect(0, 0, layer.width, layer.height);
            layer.draw(ctx, env);
          });
        },
        cancelled: isCancelRequested,
        progress: (done, _total, diag) => useAppStore.getState().setExporting({ frame: offset + done, diag: `${label} · ${diag}` }),
      });
    } catch (error) {
      await deleteFile(layer.path).catch(() => undefined);
      if (isCancelRequested()) return false;
      throw error;
    }
    frames += result.framesWritten;
    // Opening the file for writing created it; a cancelled one must not stay.
    if (result.cancelled) await deleteFile(layer.path).catch(() => undefined);
    return !result.cancelled;
  }
  return { render, close: () => undefined, summary: () => `${frames} frames ${s.container} in the browser` };
}
