import { beforeAll, describe, expect, it } from 'vitest';
import { nodePixelPlatform } from '../../gauges/pixels/nodePixels';
import { setPixelPlatform } from '../../gauges/pixels/pixelPlatform';
import type { CompressPool, CompressResult, FrameBatch } from '../pool';
import { emptyTiming } from './exportTypes';
import { createFrameSender, type SendBatch } from './frameSender';

const W = 4;
const H = 2;
const F = W * H * 4;

// A pool that answers when the test says so, handing back each batch's buffer
// and, as the "compressed" bytes, the red value of each frame's first pixel.
function manualPool() {
  const jobs: { frames: Uint8Array; resolve(r: CompressResult): void; reject(e: Error): void }[] = [];
  const pool: CompressPool = {
    compress(frames: FrameBatch, frameLen: number) {
      const bytes = frames as Uint8Array;
      return new Promise<CompressResult>((resolve, reject) => jobs.push({ frames: bytes.slice(), resolve, reject }))
        .then((r) => ({ ...r, lens: Array.from({ length: bytes.byteLength / frameLen }, () => 1) }));
    },
    close: () => undefined,
  };
  const answer = (i: number) => {
    const job = jobs[i];
    const reds = new Uint8Array(job.frames.length / F).map((_, k) => job.frames[k * F]);
    job.resolve({ bytes: reds, lens: [], buf: new ArrayBuffer(0) });
  };
  return { pool, jobs, answer };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

beforeAll(() => setPixelPlatform(nodePixelPlatform));

describe('the frame sender', () => {
  it('sends batches in frame order, one send at a time, with at most inFlight batches out', async () => {
    const { pool, jobs, answer } = manualPool();
    const sent: [number, number, number[]][] = [];
    let sending = 0;
    let overlap = false;
    const send: SendBatch = async (packed, rawLen, first, n) => {
      overlap ||= sending > 0;
      sending++;
      await tick();
      expect(rawLen).toBe(n * F);
      sent.push([first, n, [...packed.bytes]]);
      sending--;
    };
    const frames = createFrameSender({ width: W, height: H, batchFrames: 3, inFlight: 2, pool, send, timing: emptyTiming(), bitmaps: false });
    const draw = (i: number) => (ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D) => {
      ctx.clearRect(0, 0, W, H);
      ctx.fillStyle = `rgb(${i * 10}, 0, 0)`;
      ctx.fillRect(0, 0, W, H);
    };
    for (let i = 0; i < 5; i++) await frames.frame(draw(i));
    // The second batch is full: the loop now waits for the first to be sent.
    let drewSixth = false;
    const sixth = frames.frame(draw(5)).then(() => { drewSixth = true; });
    await tick();
    expect(jobs).toHaveLength(2);
    expect(drewSixth).toBe(false);
    answer(1);
    await tick();
    expect(sent).toEqual([]);
    answer(0);
    await sixth;
    await frames.frame(draw(6));
    const finished = frames.finish();
    await tick();
    answer(2);
    await finished;
    expect(sent).toEqual([[0, 3, [0, 10, 20]], [3, 3, [30, 40, 50]], [6, 1, [60]]]);
    expect(overlap).toBe(false);
    expect([frames.taken, frames.sent]).toEqual([7, 7]);
  });

  it('gives a failed send to the frame that waits for it, and settling drops the frames not handed over', async () => {
    const { pool, jobs, answer } = manualPool();
    const send: SendBatch = async () => {
      throw new Error('Broken pipe (os error 32)');
    };
    const frames = createFrameSender({ width: W, height: H, batchFrames: 2, inFlight: 1, pool, send, timing: emptyTiming(), bitmaps: false });
    await frames.frame(() => undefined);
    const second = frames.frame(() => undefined);
    await tick();
    answer(0);
    await expect(second).rejects.toThrow('Broken pipe');
    await frames.frame(() => undefined);
    await frames.settle();
    expect(jobs).toHaveLength(1);
    expect([frames.taken, frames.sent]).toEqual([3, 0]);
  });
});
