import { inflateRawSync } from 'node:zlib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CompressRequest } from './compressMessages';
import { createCompressPool, type WorkerLike } from './compressPool';
import { deflateFrames } from './deflateFrames';
import { deflateRgbaFast } from './fastDeflate';

// A stand-in worker: records requests; the test decides how and when each is answered.
class FakeWorker implements WorkerLike {
  onmessage: ((e: MessageEvent) => void) | null = null;
  onerror: ((e: ErrorEvent | Event) => void) | null = null;
  onmessageerror: ((e: MessageEvent) => void) | null = null;
  requests: CompressRequest[] = [];
  transfers: Transferable[][] = [];
  terminated = false;
  postMessage(message: CompressRequest, transfer: Transferable[]) {
    this.requests.push(message);
    this.transfers.push(transfer);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: unknown) {
    this.onmessage?.({ data } as MessageEvent);
  }
  async answer(i = 0) {
    this.reply(await deflateFrames(this.requests[i], deflateRgbaFast));
  }
}

function spawner() {
  const made: FakeWorker[] = [];
  return { made, spawn: () => { const w = new FakeWorker(); made.push(w); return w; } };
}

const frames = (count: number, frameLen: number) => {
  const b = new Uint8Array(count * frameLen);
  for (let i = 0; i < b.length; i++) b[i] = (i * 7) % 251;
  return b;
};

describe('createCompressPool', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('sends jobs round robin and returns the frames in order with their lengths and the buffer', async () => {
    const { made, spawn } = spawner();
    const pool = createCompressPool(2, spawn);
    const input = frames(3, 64);
    const expected = input.slice();
    const jobs = [pool.compress(input, 64), pool.compress(frames(1, 64), 64), pool.compress(frames(1, 64), 64)];
    expect(made.map((w) => w.requests.map((r) => r.id))).toEqual([[0, 2], [1]]);
    await made[0].answer(1);
    await made[1].answer(0);
    await made[0].answer(0);
    const first = await jobs[0];
    expect(first.lens).toHaveLength(3);
    expect(first.lens.reduce((a, b) => a + b, 0)).toBe(first.bytes.byteLength);
    let at = 0;
    first.lens.forEach((l, i) => {
      expect(inflateRawSync(first.bytes.subarray(at, at + l))).toEqual(Buffer.from(expected.subarray(i * 64, (i + 1) * 64)));
      at += l;
    });
    expect(first.buf).toBe(input.buffer);
    await Promise.all(jobs);
  });

  it.each([
    [{ err: 'boom' }, 'boom'],
    [{ lens: [1] }, 'worker returned no data'],
    [{ out: new ArrayBuffer(1) }, 'worker returned no data'],
  ])('rejects a job answered with %o', async (reply, text) => {
    const { made, spawn } = spawner();
    const pool = createCompressPool(1, spawn);
    const job = pool.compress(frames(1, 8), 8);
    made[0].reply({ id: 0, ...reply });
    await expect(job).rejects.toThrow(text);
  });

  it('times out a job once, after 15 s plus 1 s per million bytes, and ignores the late reply', async () => {
    const { made, spawn } = spawner();
    const pool = createCompressPool(1, spawn);
    const job = pool.compress(new Uint8Array(2_000_000), 1_000_000);
    const seen = vi.fn();
    job.catch(seen);
    await vi.advanceTimersByTimeAsync(16_999);
    expect(seen).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(seen).toHaveBeenCalledTimes(1);
    expect(seen.mock.calls[0][0].message).toBe('compress worker timeout');
    made[0].reply({ id: 0, out: new ArrayBuffer(1), lens: [1], buf: new ArrayBuffer(1) });
    await vi.advanceTimersByTimeAsync(0);
    expect(seen).toHaveBeenCalledTimes(1);
  });

  it('fails every pending job when a worker crashes, replaces it, and compresses again', async () => {
    const { made, spawn } = spawner();
    const pool = createCompressPool(2, spawn);
    const a = pool.compress(frames(1, 8), 8);
    const b = pool.compress(frames(1, 8), 8);
    made[0].onerror?.({ type: 'error', message: 'out of memory' } as ErrorEvent);
    await expect(a).rejects.toThrow('compress worker error: out of memory');
    await expect(b).rejects.toThrow('compress worker error: out of memory');
    expect(made[0].terminated).toBe(true);
    expect(made).toHaveLength(3);
    const c = pool.compress(frames(1, 8), 8);
    await made[2].answer(0);
    await expect(c).resolves.toMatchObject({ lens: [expect.any(Number)] });
  });

  it('names the event type when the crash carries no message, and fails all on an unreadable message', async () => {
    const { made, spawn } = spawner();
    const pool = createCompressPool(1, spawn);
    const a = pool.compress(frames(1, 8), 8);
    made[0].onerror?.({ type: 'error' } as Event);
    await expect(a).rejects.toThrow('compress worker error: error');
    const b = pool.compress(frames(1, 8), 8);
    made[1].onmessageerror?.({} as MessageEvent);
    await expect(b).rejects.toThrow('compress worker message error');
  });

  it('hands bitmap frames over by transfer, and lets them go once closed', async () => {
    const { made, spawn } = spawner();
    const pool = createCompressPool(1, spawn);
    const bitmap = () => ({ closed: false, close() { this.closed = true; } });
    const first = [bitmap(), bitmap()];
    pool.compress(first as unknown as ImageBitmap[], 8).catch(() => undefined);
    expect(made[0].requests[0]).toMatchObject({ id: 0, frameLen: 8, frames: first });
    expect(made[0].requests[0].buf).toBeUndefined();
    expect(made[0].transfers[0]).toEqual(first);
    pool.close();
    const late = [bitmap()];
    await expect(pool.compress(late as unknown as ImageBitmap[], 8)).rejects.toThrow('compress pool closed');
    expect(late[0].closed).toBe(true);
  });

  it('close rejects pending jobs, terminates the workers and refuses new ones', async () => {
    const { made, spawn } = spawner();
    const pool = createCompressPool(3, spawn);
    const job = pool.compress(frames(1, 8), 8);
    pool.close();
    await expect(job).rejects.toThrow('compress pool closed');
    expect(made.every((w) => w.terminated)).toBe(true);
    await expect(pool.compress(frames(1, 8), 8)).rejects.toThrow('compress pool closed');
  });
});

describe('deflateRgbaFast', () => {
  const cases: [string, Uint8Array][] = [
    ['transparent', new Uint8Array(1920 * 4 * 20)],
    ['noise', Uint8Array.from({ length: 40_000 }, (_, i) => (Math.imul(i, 2654435761) >>> 13) & 255)],
    ['flat fill with a stripe', Uint8Array.from({ length: 4 * 3000 }, (_, i) => (i % 4000 < 1200 ? 200 : i & 3 ? 17 : 255))],
    ['repeats far apart', Uint8Array.from({ length: 4 * 50_000 }, (_, i) => ((i >> 2) % 9000 < 3 ? i & 255 : (i >> 5) & 255))],
    ['one pixel', Uint8Array.of(1, 2, 3, 4)],
    ['not whole pixels', Uint8Array.of(9, 9, 9, 9, 9, 9, 9)],
    ['empty', new Uint8Array(0)],
  ];
  it.each(cases)('%s inflates back to the input', (_name, input) => {
    expect(Buffer.compare(inflateRawSync(deflateRgbaFast(input)), input)).toBe(0);
  });

  it('reads a frame that does not start on a word boundary', () => {
    const host = new Uint8Array(1 + 4 * 100).fill(5);
    const frame = host.subarray(1);
    expect(Buffer.compare(inflateRawSync(deflateRgbaFast(frame)), frame)).toBe(0);
  });

  it('reads bitmap frames through the reader and lets every bitmap go, even when one is refused', async () => {
    const made = (fill: number) => ({ fill, closed: false, close() { this.closed = true; } });
    const bitmaps = [made(1), made(2), made(3)];
    const read = (b: ImageBitmap) => {
      const bitmap = b as unknown as ReturnType<typeof made>;
      if (bitmap.fill === 3) throw new Error('frame of 1×1 is not 8 bytes');
      return new Uint8Array(8).fill(bitmap.fill);
    };
    const req = { id: 4, frames: bitmaps.slice(0, 2) as unknown as ImageBitmap[], frameLen: 8 };
    const reply = await deflateFrames(req, deflateRgbaFast, read);
    expect(reply.lens).toHaveLength(2);
    expect([...inflateRawSync(new Uint8Array(reply.out).subarray(reply.lens[0]))]).toEqual(new Array(8).fill(2));
    const bad = { id: 5, frames: bitmaps as unknown as ImageBitmap[], frameLen: 8 };
    await expect(deflateFrames(bad, deflateRgbaFast, read)).rejects.toThrow('is not 8 bytes');
    expect(bitmaps.every((b) => b.closed)).toBe(true);
  });

  it('refuses a batch that is not whole frames', async () => {
    await expect(deflateFrames({ id: 1, buf: new ArrayBuffer(10), frameLen: 4 }, deflateRgbaFast)).rejects.toThrow('not a whole number');
  });
});
