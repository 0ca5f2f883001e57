import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../app/store';
import { makeRenderEnv } from '../../gauges/render';
import { nodePixelPlatform } from '../../gauges/pixels/nodePixels';
import { setPixelPlatform } from '../../gauges/pixels/pixelPlatform';
import type { CompressPool } from '../../export/pool';
import { desktopRoad } from './desktopRoad';
import type { PlannedLayer } from './layerPlan';
import type { RoadSettings } from './layerRoad';

const calls = vi.hoisted(() => ({ log: [] as unknown[][], failWrite: 0 }));
vi.mock('../../app/commands', () => ({
  videoBegin: async (...args: unknown[]) => void calls.log.push(['begin', ...args]),
  videoWrite: async (bytes: Uint8Array, rawlen: number, lens: number[]) => {
    if (calls.failWrite && calls.log.filter((c) => c[0] === 'write').length + 1 >= calls.failWrite) throw 'Broken pipe (os error 32)';
    calls.log.push(['write', rawlen, lens.length, bytes[3]]);
  },
  videoEnd: async () => void calls.log.push(['end']),
  deleteFile: async (path: string) => void calls.log.push(['delete', path]),
}));

const settings = (over: Partial<RoadSettings> = {}): RoadSettings => ({
  fps: 10, inSec: 1, outSec: 3, container: 'mov', background: '#0000ff', gpu: false, proresFast: true, bitrateMbps: 0,
  layersDir: '/out/Tessaloom-Resolve', processors: 2, ...over,
});

// Hands the bytes straight back; `after` runs once a batch has been taken.
function pool(after: (n: number) => void = () => undefined): CompressPool & { batches: number } {
  const p = {
    batches: 0,
    async compress(bytes: Uint8Array, frameLen: number) {
      p.batches++;
      after(p.batches);
      const copy = bytes.slice();
      return { bytes: copy, lens: Array.from({ length: bytes.length / frameLen }, () => frameLen), buf: new ArrayBuffer(0) };
    },
    close: vi.fn(),
  };
  return p;
}

const times: number[] = [];
const layer: PlannedLayer = {
  path: '/out/Tessaloom-Resolve/abc-01-Speed.mov', name: 'Speed', width: 32, height: 16, rect: { x: 0, y: 0, w: 0.1, h: 0.1 },
  draw(ctx, env) {
    times.push(env.t);
    ctx.fillStyle = 'rgba(255, 0, 0, 0.5)';
    ctx.fillRect(0, 0, 8, 8);
  },
};
const env = () => makeRenderEnv({ W: 320, H: 160, t: 0, unitSystem: 'metric', duration: 10, sources: [] });
const job = { layer, frames: 20, offset: 40, label: 'Layer 2/3: Speed' };

beforeAll(() => setPixelPlatform(nodePixelPlatform));
beforeEach(() => {
  calls.log = [];
  calls.failWrite = 0;
  times.length = 0;
  useAppStore.getState().setExporting({ active: true, cancel: false, frame: 0 });
});

describe('a layer file on the desktop', () => {
  it('streams every frame of the range in batches and closes the file', async () => {
    const road = desktopRoad(settings(), pool());
    expect(await road.render({ ...job, env: env() })).toBe(true);
    expect(calls.log[0]).toEqual(['begin', 32, 16, 10, layer.path, 'mov', '#0000ff', false, false, true]);
    const writes = calls.log.filter((c) => c[0] === 'write');
    expect(writes.reduce((n, w) => n + (w[2] as number), 0)).toBe(20);
    expect(writes.every((w) => w[1] === (w[2] as number) * 32 * 16 * 4)).toBe(true);
    expect(calls.log.at(-1)).toEqual(['end']);
    expect(times[0]).toBe(1);
    expect(times[19]).toBeCloseTo(2.9, 9);
    expect(useAppStore.getState().exporting).toMatchObject({ frame: 60 });
    expect(useAppStore.getState().exporting.diag).toMatch(/^Layer 2\/3: Speed · render [\d.]+ · readback [\d.]+ · compress [\d.]+ · invoke [\d.]+ · pipe-wait [\d.]+ ms\/f$/);
    expect(writes[0][3]).toBe(128);
  });

  it('paints the background behind an MP4 layer', async () => {
    const road = desktopRoad(settings({ container: 'mp4' }), pool());
    await road.render({ ...job, env: env() });
    expect(calls.log.filter((c) => c[0] === 'write').every((w) => w[3] === 255)).toBe(true);
  });

  it('a cancel ends the file and deletes it', async () => {
    const road = desktopRoad(settings(), pool((n) => {
      if (n === 1) useAppStore.getState().setExporting({ cancel: true });
    }));
    expect(await road.render({ ...job, env: env() })).toBe(false);
    expect(calls.log.slice(-2)).toEqual([['end'], ['delete', layer.path]]);
    expect(calls.log.filter((c) => c[0] === 'write').length).toBeLessThan(10);
  });

  it('a failed write is thrown after the file is ended and deleted', async () => {
    calls.failWrite = 2;
    const road = desktopRoad(settings(), pool());
    await expect(road.render({ ...job, env: env() })).rejects.toBe('Broken pipe (os error 32)');
    expect(calls.log.slice(-2)).toEqual([['end'], ['delete', layer.path]]);
  });
});
