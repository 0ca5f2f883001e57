// The desktop frame loop: every frame of the range drawn and handed to the
// frame sender, whose batches go to ffmpeg or the PNG writer.
import { deleteFile, videoBegin, videoEnd, videoWrite, writeFramesRgba } from '../../app/commands';
import type { ExportSettings } from '../../app/store/exportPrefs';
import type { Gauge } from '../../app/store/projectModel';
import { drawOverlay, drawTimingReport, type RenderEnv } from '../../gauges/render';
import { renderUntilTilesLoaded } from '../../maps';
import type { Ctx2D } from '../../gauges/draw/context';
import { createCompressPool } from '../pool';
import { emptyTiming, type ExportTiming } from './exportTypes';
import { fillBehind } from './fillBehind';
import { sanitizeFilePrefix, frameDigits } from './fileNames';
import { createFrameSender, type SendBatch } from './frameSender';
import { loopSizes, processorCount } from './loopSizes';
import { endExporting, isCancelRequested, perFrame, progressReporter } from './progress';

export interface FrameLoopInput {
  settings: ExportSettings;
  total: number;
  outPath: string;
  source?: string;
  env: RenderEnv;
  gauges: readonly Gauge[];
}

export interface FrameLoopResult {
  framesWritten: number;
  cancelled: boolean;
  timing: ExportTiming;
}

const DIAG_EVERY = 30;

export async function runFrameLoop(input: FrameLoopInput): Promise<FrameLoopResult> {
  const { settings: s, total, outPath, env, gauges } = input;
  const { width: w, height: h, fps } = s;
  const encoded = s.format !== 'png';
  const { batchFrames, workers, inFlight } = loopSizes(w, h, processorCount());
  const digits = frameDigits(total);
  const prefix = sanitizeFilePrefix(s.filePrefix);
  const timing = emptyTiming();
  const report = progressReporter(total);
  const pool = createCompressPool(workers);
  const send: SendBatch = encoded
    ? (packed, rawLen) => videoWrite(packed.bytes, rawLen, packed.lens)
    : (packed, _rawLen, first, n) => writeFramesRgba(s.outputDir, prefix, first + 1, digits, w, h, n, packed.bytes, packed.lens);
  const frames = createFrameSender({ width: w, height: h, batchFrames, inFlight, pool, send, timing });
  const draw = async (ctx: Ctx2D) => {
    await renderUntilTilesLoaded(() => drawOverlay(ctx, gauges, env));
    if (s.format === 'mp4') fillBehind(ctx, s.background, w, h);
  };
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
    let nextDiag = DIAG_EVERY;
    while (frames.taken < total) {
      if (isCancelRequested()) {
        cancelled = true;
        break;
      }
      env.t = s.inSec + frames.taken / fps;
      await frames.frame(draw);
      const rendered = frames.taken;
      let diag: string | undefined;
      if (rendered >= nextDiag || rendered === total) {
        nextDiag = rendered + DIAG_EVERY;
        diag = `ffmpeg ${codec} · render ${perFrame(timing.render, rendered)} · readback ${perFrame(timing.readback, rendered)}`
          + ` · pipe-wait ${perFrame(timing.encodeWait, rendered)} ms/f · draw: ${drawTimingReport()}`;
      }
      report(rendered, diag);
    }
    if (cancelled) await frames.settle();
    else await frames.finish();
    if (encoded) {
      sessionOpen = false;
      await videoEnd();
      if (cancelled) await deleteFile(outPath).catch(() => undefined);
    }
  } finally {
    await frames.settle();
    if (sessionOpen) await videoEnd().catch(() => undefined);
    pool.close();
    cancelled = cancelled || isCancelRequested();
    endExporting();
    console.info(
      `export: ${frames.sent}/${total} frames ${s.format} ${w}×${h} · render ${timing.render.toFixed(0)} · readback `
        + `${timing.readback.toFixed(0)} · wait ${timing.encodeWait.toFixed(0)} · compress-wait `
        + `${timing.compressWait.toFixed(0)} · invoke ${timing.invoke.toFixed(0)} ms`,
    );
  }
  return { framesWritten: frames.sent, cancelled, timing };
}
