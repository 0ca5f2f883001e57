// A pool of module workers that compress batches of frames beside the
// rendering of the next batch. Buffers travel by transfer and come back for reuse.
import type { CompressReply, CompressRequest } from './compressMessages';

export interface CompressResult {
  bytes: Uint8Array;
  lens: number[];
  buf: ArrayBuffer;
}

// Raw RGBA frames back to back, or drawn frames as bitmaps (given up to the pool).
export type FrameBatch = Uint8Array | readonly ImageBitmap[];

export interface CompressPool {
  compress(frames: FrameBatch, frameLen: number): Promise<CompressResult>;
  close(): void;
}

// The part of a Worker the pool uses, so tests can stand in for one.
export interface WorkerLike {
  onmessage: ((e: MessageEvent) => void) | null;
  onerror: ((e: ErrorEvent | Event) => void) | null;
  onmessageerror: ((e: MessageEvent) => void) | null;
  postMessage(message: CompressRequest, transfer: Transferable[]): void;
  terminate(): void;
}

export type SpawnWorker = () => WorkerLike;

const spawnCompressWorker: SpawnWorker = () =>
  new Worker(new URL('./compressWorker.ts', import.meta.url), { type: 'module', name: 'compress' }) as WorkerLike;

interface Pending {
  resolve(r: CompressResult): void;
  reject(e: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

export function compressTimeoutMs(byteLength: number): number {
  return 15_000 + (byteLength / 1_000_000) * 1_000;
}

export function createCompressPool(n: number, spawn: SpawnWorker = spawnCompressWorker): CompressPool {
  const pending = new Map<number, Pending>();
  const slots: WorkerLike[] = [];
  let nextId = 0;
  let nextSlot = 0;
  let closed = false;

  const settle = (id: number): Pending | undefined => {
    const job = pending.get(id);
    if (!job) return undefined;
    clearTimeout(job.timer);
    pending.delete(id);
    return job;
  };
  const rejectAll = (text: string) => {
    for (const id of [...pending.keys()]) settle(id)?.reject(new Error(text));
  };

  const onReply = (e: MessageEvent) => {
    const reply = e.data as Partial<CompressReply> & { out?: ArrayBuffer; lens?: number[]; buf?: ArrayBuffer; err?: string };
    const job = typeof reply?.id === 'number' ? settle(reply.id) : undefined;
    if (!job) return;
    if (reply.err !== undefined) job.reject(new Error(String(reply.err)));
    else if (!reply.out || !reply.lens) job.reject(new Error('worker returned no data'));
    else job.resolve({ bytes: new Uint8Array(reply.out), lens: reply.lens, buf: reply.buf ?? new ArrayBuffer(0) });
  };

  const start = (slot: number) => {
    const w = spawn();
    w.onmessage = onReply;
    w.onmessageerror = () => rejectAll('compress worker message error');
    w.onerror = (e) => {
      const text = (e as ErrorEvent).message || e.type || 'error';
      rejectAll(`compress worker error: ${text}`);
      w.terminate();
      if (!closed && slots[slot] === w) start(slot);
    };
    slots[slot] = w;
  };
  for (let i = 0; i < n; i++) start(i);

  return {
    compress(frames, frameLen) {
      const bitmaps = frames instanceof Uint8Array ? null : [...frames];
      if (closed) {
        for (const b of bitmaps ?? []) b.close();
        return Promise.reject(new Error('compress pool closed'));
      }
      const id = nextId++;
      const worker = slots[nextSlot % slots.length];
      nextSlot = (nextSlot + 1) % slots.length;
      return new Promise<CompressResult>((resolve, reject) => {
        const timer = setTimeout(() => {
          if (settle(id)) reject(new Error('compress worker timeout'));
        }, compressTimeoutMs(bitmaps ? bitmaps.length * frameLen : (frames as Uint8Array).byteLength));
        pending.set(id, { resolve, reject, timer });
        try {
          if (bitmaps) {
            worker.postMessage({ id, frames: bitmaps, frameLen }, bitmaps);
          } else {
            const bytes = frames as Uint8Array;
            const buf = bytes.buffer as ArrayBuffer;
            worker.postMessage({ id, buf, off: bytes.byteOffset, len: bytes.byteLength, frameLen }, [buf]);
          }
        } catch (err) {
          for (const b of bitmaps ?? []) b.close();
          settle(id);
          reject(err instanceof Error ? err : new Error(String(err)));
        }
      });
    },
    close() {
      if (closed) return;
      closed = true;
      rejectAll('compress pool closed');
      for (const w of slots) w.terminate();
    },
  };
}
