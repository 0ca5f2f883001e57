// Layer files on the desktop: each layer's frames go through the frame
// sender to an export session of its own.
import { deleteFile, videoBegin, videoEnd, videoWrite } from '../../app/commands';
import { type ExportTiming, emptyTiming } from '../../export/driver/exportTypes';
import { fillBehind } from '../../export/driver/fillBehind';
import { loopSizes } from '../../export/driver/loopSizes';
import { isCancelRequested, perFrame } from '../../export/driver/progress';
import { createFrameSender } from '../../export/driver/frameSender';
import { renderUntilTilesLoaded } from '../../maps';
import type { Ctx2D } from '../../gauges/draw/context';
import { type CompressPool, createCompressPool } from '../../export/pool';
import { useAppStore } from '../../app/store';
import type { LayerJob, LayerRoad, RoadSettings } from './layerRoad';

const DIAG_EVERY = 30;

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
    const { batchFrames, inFlight } = loopSizes(w, h, s.processors);
    const timing = emptyTiming();
    const frames = createFrameSender({
      width: w, height: h, batchFrames, inFlight, pool, timing,
      send: (packed, rawLen) => videoWrite(packed.bytes, rawLen, packed.lens),
    });
    const draw = async (ctx: Ctx2D) => {
      await renderUntilTilesLoaded(() => {
        ctx.clearRect(0, 0, w, h);
        layer.draw(ctx, env);
      });
      if (s.container === 'mp4') fillBehind(ctx, s.background, w, h);
    };
    let open = false;
    let complete = false;
    let nextDiag = DIAG_EVERY;
    try {
      await videoBegin(w, h, s.fps, layer.path, s.container, s.background, s.gpu, false, s.proresFast);
      open = true;
      while (frames.taken < S && !isCancelRequested()) {
        env.t = s.inSec + frames.taken / s.fps;
        await frames.frame(draw);
        const done = frames.taken;
        let diag = label;
        if (done >= nextDiag || done === S) {
          nextDiag = done + DIAG_EVERY;
          diag = label + timingText(timing, done);
        }
        if (done % batchFrames === 0 || done === S || diag !== label) {
          useAppStore.getState().setExporting({ frame: offset + done, diag });
        }
      }
      if (frames.taken < S) return false;
      await frames.finish();
      open = false;
      await videoEnd();
      complete = true;
      return true;
    } finally {
      await frames.settle();
      if (open) await videoEnd().catch(() => undefined);
      if (!complete) await deleteFile(layer.path).catch(() => undefined);
      for (const key of Object.keys(total) as (keyof ExportTiming)[]) total[key] += timing[key];
      totalFrames += frames.sent;
    }
  }

  return {
    render,
    close: () => pool.close(),
    summary: () => `${totalFrames} frames ${s.container} · render ${total.render.toFixed(0)} · readback ${total.readback.toFixed(0)}`
      + ` · compress-wait ${total.compressWait.toFixed(0)} · invoke ${total.invoke.toFixed(0)} · pipe-wait ${total.encodeWait.toFixed(0)} ms`,
  };
}
