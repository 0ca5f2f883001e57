// The desktop frame loop: render, read back, compress in the pool and send
// batches to ffmpeg or the PNG writer, one send at a time and in frame order.
import { deleteFile, videoBegin, videoEnd, videoWrite, writeFramesRgba } from '../../app/commands';
import type { ExportSettings } from '../../app/store/exportPrefs';
import type { Gauge } from '../../app/store/projectModel';
import { drawOverlay, drawTimingReport, type RenderEnv } from '../../gauges/render';
import { renderUntilTilesLoaded } from '../../maps';
import { createCompressPool } from '../pool';
import { emptyTiming, type ExportTiming } from './exportTypes';
import { sanitizeFilePrefix, frameDigits } from './fileNames';
import { loopSizes, processorCount } from './loopSizes';
import { endExporting, isCancelRequested, perFrame, progressReporter } from './progress';

export interface FrameLoopInput {
  settings: ExportSettings;
  total: number;
  outPath: string;
  source?: string;
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  env: RenderEnv;
  gauges: readonly Gauge[];
}

export interface FrameLoopResult {
  framesWritten: number;
  cancelled: boolean;
  timing: ExportTiming;
}

const now = () => performance.now();

export function fillBehind(ctx: CanvasRenderingContext2D, colour: string, w: number, h: number): void {
  ctx.save();
  ctx.globalCompositeOperation = 'destination-over';
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, w, h);
  ctx.restore();
}

export async function runFrameLoop(input: FrameLoopInput): Promise<FrameLoopResult> {
  const { settings: s, total, outPath, ctx, env, gauges } = input;
  const { width: w, height: h, fps } = s;
  const encoded = s.format !== 'png';
  const { frameBytes: F, batchFrames: B, workers: P, inFlight } = loopSizes(w, h, processorCount());
  const digits = frameDigits(total);
  const prefix = sanitizeFilePrefix(s.filePrefix);
  const timing = emptyTiming();
  const report = progressReporter(total);
  const pool = createCompressPool(P);
  const free: ArrayBuffer[] = [];
  const sends: Promise<void>[] = [];
  let chain: Promise<void> = Promise.resolve();
  let framesWritten = 0;
  let rendered = 0;
  let cancelled = false;
  let sessionOpen = false;
  let codec = s.format as string;

  try {
    if (encoded) {
      codec = await videoBegin(w, h, fps, outPath, s.format, s.background, s.gpu, false, s.proresFast, {
        bitrateMbps: s.bitrateMbps, source: input.source, sourceIn: s.inSec, burnContainer: s.burnContainer,
      }) || codec;
      sessionOpen = true;
    }
    while (rendered < total) {
      if (isCancelRequested()) {
        cancelled = true;
        break;
      }
      const n = Math.min(B, total - rendered);
      const first = rendered;
      const buffer = free.pop() ?? new ArrayBuffer(B * F);
      const batch = new Uint8Array(buffer, 0, n * F);
      for (let k = 0; k < n; k++) {
        env.t = s.inSec + (first + k) / fps;
        const t0 = now();
        await renderUntilTilesLoaded(() => drawOverlay(ctx, gauges, env));
        if (s.format === 'mp4') fillBehind(ctx, s.background, w, h);
        const t1 = now();
        batch.set(ctx.getImageData(0, 0, w, h).data, k * F);
        const t2 = now();
        timing.render += t1 - t0;
        timing.readback += t2 - t1;
      }
      rendered += n;
      const job = pool.compress(batch, F);
      job.catch(() => undefined);
      chain = chain.then(async () => {
        const t0 = now();
        const done = await job;
        const t1 = now();
        if (done.buf.byteLength === B * F) free.push(done.buf);
        if (encoded) await videoWrite(done.bytes, n * F, done.lens);
        else await writeFramesRgba(s.outputDir, prefix, first + 1, digits, w, h, n, done.bytes, done.lens);
        timing.compressWait += t1 - t0;
        timing.invoke += now() - t1;
        framesWritten += n;
      });
      sends.push(chain);
      chain.catch(() => undefined);

      const diag = rendered % 30 < B || rendered === total
        ? `ffmpeg ${codec} · render ${perFrame(timing.render, rendered)} · readback ${perFrame(timing.readback, rendered)}`
          + ` · pipe-wait ${perFrame(timing.encodeWait, rendered)} ms/f · draw: ${drawTimingReport()}`
        : undefined;
      report(rendered, diag);

      if (sends.length >= inFlight) {
        const t0 = now();
        await sends.shift();
        timing.encodeWait += now() - t0;
      }
    }
    await chain;
    if (encoded) {
      sessionOpen = false;
      await videoEnd();
      if (cancelled) await deleteFile(outPath).catch(() => undefined);
    }
  } finally {
    if (sessionOpen) {
      await chain.catch(() => undefined);
      await videoEnd().catch(() => undefined);
    }
    pool.close();
    cancelled = cancelled || isCancelRequested();
    endExporting();
    console.info(
      `export: ${framesWritten}/${total} frames ${s.format} ${w}×${h} · render ${timing.render.toFixed(0)} · readback `
        + `${timing.readback.toFixed(0)} · wait ${timing.encodeWait.toFixed(0)} · compress-wait `
        + `${timing.compressWait.toFixed(0)} · invoke ${timing.invoke.toFixed(0)} ms`,
    );
  }
  return { framesWritten, cancelled, timing };
}
