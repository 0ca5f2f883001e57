import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../app/store';
import { useNodeCanvas } from '../../gauges/render/testing';
import type { RecapData } from './recapTypes';
import { seasonStats } from './seasonStats';

const calls = vi.hoisted(() => ({
  begin: [] as unknown[][], writes: [] as { bytes: number; rawlen: number; lens: number[] }[], ends: 0,
  failWriteAt: -1, failBegin: null as string | null, pools: [] as { closed: boolean; workers: number }[],
}));

vi.mock('../../app/commands', async (original) => ({
  ...(await original<object>()),
  videoBegin: vi.fn(async (...args: unknown[]) => {
    calls.begin.push(args);
    if (calls.failBegin) throw calls.failBegin;
    return 'libx264';
  }),
  videoWrite: vi.fn(async (bytes: Uint8Array, rawlen: number, lens: number[]) => {
    if (calls.writes.length === calls.failWriteAt) throw 'ffmpeg exited with status 1';
    calls.writes.push({ bytes: bytes.byteLength, rawlen, lens: [...lens] });
    return null;
  }),
  videoEnd: vi.fn(async () => {
    calls.ends++;
    return null;
  }),
}));

// A pool that "compresses" each frame to 10 bytes and hands the buffer back.
vi.mock('../pool', () => ({
  createCompressPool: (workers: number) => {
    const pool = { closed: false, workers };
    calls.pools.push(pool);
    return {
      compress: async (bytes: Uint8Array, frameLen: number) => {
        const frames = bytes.byteLength / frameLen;
        return { bytes: new Uint8Array(frames * 10), lens: Array(frames).fill(10), buf: bytes.buffer as ArrayBuffer };
      },
      close: () => void (pool.closed = true),
    };
  },
}));

const { exportRecap } = await import('./exportRecap');

const W = 36;
const H = 64;
const F = W * H * 4;
const data: RecapData = { stats: seasonStats([], 0, 86_400 * 365), unitSystem: 'metric', label: '1970' };
const exporting = () => useAppStore.getState().exporting;

beforeAll(useNodeCanvas);
beforeEach(() => {
  Object.assign(calls, { begin: [], writes: [], ends: 0, failWriteAt: -1, failBegin: null, pools: [] });
  useAppStore.getState().setExporting({ active: false, cancel: false, frame: 0, total: 0 });
});

describe('exportRecap on the desktop', () => {
  it('sends 750 frames in batches of 8 through four workers, then ends the session', async () => {
    const seen: number[] = [];
    const result = await exportRecap(data, W, H, '/tmp/recap.mp4', (done, total) => seen.push(done, total), () => false);
    expect(result).toEqual({ cancelled: false });
    expect(calls.begin).toEqual([[W, H, 30, '/tmp/recap.mp4', 'mp4', '#0b0c0e', true, false, false]]);
    expect(calls.writes).toHaveLength(94);
    expect(calls.writes[0]).toEqual({ bytes: 80, rawlen: 8 * F, lens: Array(8).fill(10) });
    expect(calls.writes[93]).toEqual({ bytes: 60, rawlen: 6 * F, lens: Array(6).fill(10) });
    expect(seen.slice(-2)).toEqual([750, 750]);
    expect([calls.ends, calls.pools[0]]).toEqual([1, { closed: true, workers: 4 }]);
    expect([exporting().active, exporting().cancel]).toEqual([false, false]);
  }, 60_000);

  it.each([
    ['the dialog', (done: number) => done >= 200, false],
    ['another canceller of the export', (done: number) => done >= 200, true],
  ])('a cancel from %s after 200 frames still ends the session', async (_, stopAt, viaStore) => {
    let done = 0;
    const progress = (d: number) => {
      done = d;
      if (viaStore && stopAt(d)) useAppStore.getState().setExporting({ cancel: true });
    };
    const result = await exportRecap(data, W, H, '/tmp/recap.mp4', progress, () => !viaStore && stopAt(done));
    expect(result).toEqual({ cancelled: true });
    expect(calls.writes.length * 8).toBe(200);
    expect(calls.ends).toBe(1);
    expect([exporting().active, exporting().cancel]).toEqual([false, false]);
  });

  it('a failed write ends the session once and passes the message on', async () => {
    calls.failWriteAt = 2;
    await expect(exportRecap(data, W, H, '/tmp/recap.mp4', () => undefined, () => false)).rejects.toBe('ffmpeg exited with status 1');
    expect([calls.ends, calls.pools[0].closed, exporting().active]).toEqual([1, true, false]);
  });

  it('refuses to start beside a running export, and a failed start sends nothing', async () => {
    useAppStore.getState().setExporting({ active: true });
    await expect(exportRecap(data, W, H, '/tmp/a.mp4', () => undefined, () => false)).rejects.toThrow('An export is already running');
    expect(calls.begin).toHaveLength(0);
    useAppStore.getState().setExporting({ active: false });
    calls.failBegin = 'invalid output path';
    await expect(exportRecap(data, W, H, '', () => undefined, () => false)).rejects.toBe('invalid output path');
    expect([calls.writes.length, calls.ends, calls.pools[0].closed, exporting().active]).toEqual([0, 0, true, false]);
  });
});
