// Frames drawn one after another leave in batches: each batch is compressed
// in the pool beside the drawing of the next, then sent — one send at a time,
// in frame order — with at most `inFlight` batches on their way. A failed send
// surfaces at the next frame that has to wait for it, or at finish.
import type { Ctx2D } from '../../gauges/draw/context';
import type { CompressPool, CompressResult } from '../pool';
import type { ExportTiming } from './exportTypes';
import { createFrameSurface } from './frameSurface';
import { nextTask } from './waits';

// Sends one compressed batch: frames first+1 … first+n, each rawLen / n bytes raw.
export type SendBatch = (packed: CompressResult, rawLen: number, first: number, n: number) => Promise<unknown>;

export interface FrameSenderOptions {
  width: number;
  height: number;
  batchFrames: number;
  inFlight: number;
  pool: CompressPool;
  send: SendBatch;
  timing: ExportTiming;
  // Offscreen bitmaps when unset and the page has them.
  bitmaps?: boolean;
}

export interface FrameSender {
  // Draws the next frame with `draw` and takes it; resolves when the next may be drawn.
  frame(draw: (ctx: Ctx2D) => unknown): Promise<void>;
  // Sends the frames still in the batch and waits for every send.
  finish(): Promise<void>;
  // Drops the frames not yet handed over and waits for the sends under way, whatever their outcome.
  settle(): Promise<void>;
  // Frames drawn and taken so far, and frames whose send completed.
  readonly taken: number;
  readonly sent: number;
}

const now = () => performance.now();

export function createFrameSender(o: FrameSenderOptions): FrameSender {
  const frameBytes = o.width * o.height * 4;
  const surface = createFrameSurface(o.width, o.height, o.batchFrames, o.bitmaps);
  const { timing } = o;
  const sends: Promise<void>[] = [];
  let chain: Promise<void> = Promise.resolve();
  let inBatch = 0;
  let taken = 0;
  let sent = 0;

  const dispatch = () => {
    const n = inBatch;
    const first = taken - n;
    inBatch = 0;
    const job = o.pool.compress(surface.batch(n), frameBytes);
    job.catch(() => undefined);
    chain = chain.then(async () => {
      const t0 = now();
      const packed = await job;
      const t1 = now();
      surface.reuse(packed.buf);
      await o.send(packed, n * frameBytes, first, n);
      timing.compressWait += t1 - t0;
      timing.invoke += now() - t1;
      sent += n;
    });
    chain.catch(() => undefined);
    sends.push(chain);
  };

  return {
    async frame(draw) {
      const t0 = now();
      await draw(surface.ctx);
      const t1 = now();
      surface.take(inBatch);
      inBatch++;
      taken++;
      timing.render += t1 - t0;
      timing.readback += now() - t1;
      if (inBatch < o.batchFrames) {
        await nextTask();
        return;
      }
      dispatch();
      const t2 = now();
      if (sends.length >= o.inFlight) await sends.shift();
      else await nextTask();
      timing.encodeWait += now() - t2;
    },
    async finish() {
      if (inBatch > 0) dispatch();
      sends.length = 0;
      await chain;
    },
    async settle() {
      surface.drop();
      inBatch = 0;
      sends.length = 0;
      await chain.catch(() => undefined);
    },
    get taken() {
      return taken;
    },
    get sent() {
      return sent;
    },
  };
}
