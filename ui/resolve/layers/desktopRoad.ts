// Layer files on the desktop: frames drawn, read back, compressed in the
// shared pool and streamed to ffmpeg, at most a few batches in flight.
import { deleteFile, videoBegin, videoEnd, videoWrite } from '../../app/commands';
import { type ExportTiming, emptyTiming } from '../../export/driver/exportTypes';
import { fillBehind } from '../../export/driver/frameLoop';
import { loopSizes } from '../../export/driver/loopSizes';
import { isCancelRequested, perFrame } from '../../export/driver/progress';
import { renderUntilTilesLoaded } from '../../maps';
import { createCanvas } from '../../gauges/pixels/pixelPlatform';
import { type CompressPool, createCompressPool } from '../../export/pool';
import { useAppStore } from '../../app/store';
import type { LayerJob, LayerRoad, RoadSettings } from './layerRoad';

const DIAG_EVERY = 30;
const now = () => performance.now();

export function timingText(t: ExportTiming, frames: number): string {
  return ` · render ${perFrame(t.render, frames)} · readback ${perFrame(t.readback, frames)} · compress `
    + `${perFrame(t.compressWait, frames)} · invoke ${perFrame(t.invoke, frames)} · pipe-wait ${perFrame(t.encodeWait, frames)} ms/f`;
}

export function desktopRoad(s: RoadSettings, pool: CompressPool = createCompressPool(loopSizes(1, 1, s.processors).workers)): LayerRoad {
  const total = emptyTiming();
  let totalFrames = 0;

  async function render(job: LayerJob): Promise<boolean> {
    const { layer, env, frames: S, offset, label } = job;
    const { width: w, height: h } = layer;
    const { batchFrames: B, frameBytes: F, inFlight } = loopSizes(w, h, s.processors);
    const canvas = createCanvas(w, h);
    const ctx = canvas.getContext('2d', { alpha: true, willReadFrequently: true }) as CanvasRenderingContext2D | null;
    if (!ctx) throw new Error('Could not create a drawing surface for the export');
    const timing = emptyTiming();
    const free: ArrayBuffer[] = [];
    const sends: Promise<void>[] = [];
    let chain: Promise<void> = Promise.resolve();
    let done = 0;
    let open = false;
    let complete = false;
    let nextDiag = DIAG_EVERY;
    try {
      await videoBegin(w, h, s.fps, layer.path, s.container, s.background, s.gpu, false, s.proresFast);
      open = true;
      while (done < S && !isCancelRequested()) {
        const n = Math.min(B, S - done);
        const buffer = free.pop() ?? new ArrayBuffer(B * F);
        const batch = new Uint8Array(buffer, 0, n * F);
        for (let k = 0; k < n; k++) {
          env.t = s.inSec + (done + k) / s.fps;
          const t0 = now();
          await renderUntilTilesLoaded(() => {
            ctx.clearRect(0, 0, w, h);
            layer.draw(ctx, env);
          });
          if (s.container === 'mp4') fillBehind(ctx, s.background, w, h);
          const t1 = now();
          batch.set(ctx.getImageData(0, 0, w, h).data, k * F);
          timing.render += t1 - t0;
          timing.readback += now() - t1;
        }
        done += n;
        const compressed = pool.compress(batch, F);
        compressed.catch(() => undefined);
        chain = chain.then(async () => {
          const t0 = now();
          const result = await compressed;
          const t1 = now();
          if (result.buf.byteLength === B * F) free.push(result.buf);
          await videoWrite(result.bytes, n * F, result.lens);
          timing.compressWait += t1 - t0;
          timing.invoke += now() - t1;
        });
        chain.catch(() => undefined);
        sends.push(chain);
        let diag = label;
        if (done >= nextDiag || done === S) {
          nextDiag = done + DIAG_EVERY;
          diag = label + timingText(timing, done);
        }
        useAppStore.getState().setExporting({ frame: offset + done, diag });
        if (sends.length >= inFlight) {
          const t0 = now();
          await sends.shift();
          timing.encodeWait += now() - t0;
        }
      }
      await chain;
      if (done < S) return false;
      open = false;
      await videoEnd();
      complete = true;
      return true;
    } finally {
      if (open) {
        await chain.catch(() => undefined);
        await videoEnd().catch(() => undefined);
      }
      if (!complete) await deleteFile(layer.path).catch(() => undefined);
      for (const key of Object.keys(total) as (keyof ExportTiming)[]) total[key] += timing[key];
      totalFrames += done;
    }
  }

  return {
    render,
    close: () => pool.close(),
    summary: () => `${totalFrames} frames ${s.container} · render ${total.render.toFixed(0)} · readback ${total.readback.toFixed(0)}`
      + ` · compress-wait ${total.compressWait.toFixed(0)} · invoke ${total.invoke.toFixed(0)} · pipe-wait ${total.encodeWait.toFixed(0)} ms`,
  };
}
