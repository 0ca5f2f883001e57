// Renders the 750 recap frames and encodes them: on the desktop through the
// native export session with the compression workers, in the browser editor
// through the in-page export.
import { videoBegin, videoEnd, videoWrite } from '../../app/commands';
import { isWeb } from '../../app/platform';
import { useAppStore } from '../../app/store';
import type { Ctx2D } from '../../gauges/draw/context';
import { loadFonts } from '../../gauges/draw/fonts';
import { createCanvas } from '../../gauges/pixels/pixelPlatform';
import { emptyTiming } from '../driver/exportTypes';
import { createFrameSender } from '../driver/frameSender';
import { createCompressPool } from '../pool';
import { drawRecapFrame } from './drawRecapFrame';
import {
  RECAP_BATCH, RECAP_DURATION, RECAP_FONT_FAMILY, RECAP_FPS, RECAP_FRAMES, RECAP_VIDEO_BACKGROUND, RECAP_WORKERS,
} from './recapConstants';
import type { RecapData } from './recapTypes';

export const EXPORT_RUNNING = 'An export is already running';

export type RecapProgress = (done: number, total: number) => void;

const store = () => useAppStore.getState();
const exportCancelled = (cancelled: () => boolean) => () => cancelled() || store().exporting.cancel;
const startExporting = () => store().setExporting({ active: true, frame: 0, total: RECAP_FRAMES, cancel: false, diag: '' });

async function recapInBrowser(
  data: RecapData, W: number, H: number, outPath: string, progress: RecapProgress, cancelled: () => boolean,
): Promise<{ cancelled: boolean }> {
  const canvas = createCanvas(W, H);
  const ctx = canvas.getContext('2d') as Ctx2D;
  const stop = exportCancelled(cancelled);
  startExporting();
  try {
    // The media libraries load only where the browser editor needs them.
    const { exportBrowserCanvas } = await import('../browser/exportBrowserCanvas');
    const result = await exportBrowserCanvas({
      canvas,
      settings: {
        ...store().exportSettings, format: 'mp4', fps: RECAP_FPS, inSec: 0, outSec: RECAP_DURATION,
        background: RECAP_VIDEO_BACKGROUND,
      },
      outPath,
      draw: (t) => drawRecapFrame(ctx, W, H, t, data),
      cancelled: stop,
      progress: (done, total, diag) => {
        progress(done, total);
        store().setExporting({ frame: done, total, diag });
      },
    });
    return { cancelled: result.cancelled };
  } catch (error) {
    if (stop()) return { cancelled: true };
    throw error;
  } finally {
    store().setExporting({ active: false, cancel: false });
  }
}

async function recapOnDesktop(
  data: RecapData, W: number, H: number, outPath: string, progress: RecapProgress, cancelled: () => boolean,
): Promise<{ cancelled: boolean }> {
  const stop = exportCancelled(cancelled);
  const pool = createCompressPool(RECAP_WORKERS);
  // One batch at a time: drawn, compressed and sent before the next is drawn.
  const frames = createFrameSender({
    width: W, height: H, batchFrames: RECAP_BATCH, inFlight: 1, pool, timing: emptyTiming(),
    send: (packed, rawLen) => videoWrite(packed.bytes, rawLen, packed.lens),
  });
  let begun = false;
  let ended = false;
  let marked = false;
  try {
    await videoBegin(W, H, RECAP_FPS, outPath, 'mp4', RECAP_VIDEO_BACKGROUND, true, false, false);
    begun = true;
    startExporting();
    marked = true;
    while (frames.taken < RECAP_FRAMES && !stop()) {
      const n = Math.min(RECAP_BATCH, RECAP_FRAMES - frames.taken);
      for (let k = 0; k < n; k++) {
        const t = frames.taken / RECAP_FPS;
        await frames.frame((ctx) => drawRecapFrame(ctx, W, H, t, data));
      }
      if (frames.taken === RECAP_FRAMES) await frames.finish();
      progress(frames.sent, RECAP_FRAMES);
      store().setExporting({ frame: frames.sent });
    }
    const done = frames.sent;
    // Ending the session after a cancel keeps the frames sent as a shorter, playable file.
    ended = true;
    await videoEnd();
    return { cancelled: done < RECAP_FRAMES };
  } catch (error) {
    await frames.settle();
    if (begun && !ended) await videoEnd().catch(() => undefined);
    throw error;
  } finally {
    if (marked) store().setExporting({ active: false, cancel: false });
    pool.close();
  }
}

export async function exportRecap(
  data: RecapData, W: number, H: number, outPath: string, progress: RecapProgress, cancelled: () => boolean,
): Promise<{ cancelled: boolean }> {
  if (store().exporting.active) throw new Error(EXPORT_RUNNING);
  await loadFonts([RECAP_FONT_FAMILY]);
  if (isWeb) return recapInBrowser(data, W, H, outPath, progress, cancelled);
  return recapOnDesktop(data, W, H, outPath, progress, cancelled);
}
