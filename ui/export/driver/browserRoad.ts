// The browser editor's road: the page encodes and writes the file itself.
import { useAppStore } from '../../app/store';
import type { ExportSettings } from '../../app/store/exportPrefs';
import type { Gauge } from '../../app/store/projectModel';
import { drawOverlay, type RenderEnv } from '../../gauges/render';
import { renderUntilTilesLoaded } from '../../maps';
import { exportBrowserCanvas } from '../browser/exportBrowserCanvas';
import type { ExportResult } from './exportTypes';
import { sanitizeFilePrefix } from './fileNames';
import { endExporting, isCancelRequested } from './progress';

export interface BrowserRoadInput {
  settings: ExportSettings;
  outPath: string;
  source?: string;
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  env: RenderEnv;
  gauges: readonly Gauge[];
}

export async function runBrowserRoad(input: BrowserRoadInput): Promise<ExportResult> {
  const { settings, outPath, canvas, ctx, env, gauges } = input;
  try {
    const result = await exportBrowserCanvas({
      canvas,
      settings: { ...settings, filePrefix: sanitizeFilePrefix(settings.filePrefix) },
      outPath,
      source: input.source,
      draw: async (time) => {
        env.t = time;
        await renderUntilTilesLoaded(() => drawOverlay(ctx, gauges, env));
      },
      cancelled: isCancelRequested,
      progress: (frame, total, diag) => useAppStore.getState().setExporting({ frame, total, diag }),
    });
    return result;
  } catch (err) {
    const { exporting } = useAppStore.getState();
    if (exporting.cancel) return { framesWritten: exporting.frame, cancelled: true, outputDir: outPath };
    throw err;
  } finally {
    endExporting();
  }
}
