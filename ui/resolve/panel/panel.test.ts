import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../app/store';
import type { ResolveStatus } from '../index';
import { connectionState, resolveBlockers, type ConnectionState } from './connectionState';
import { useResolveSend } from './resolveSendStore';
import { runResolveSend, type SendRequest } from './runResolveSend';
import { sendOutcome } from './sendOutcome';
import { exportFrame, tlDims } from './timelineFit';

const bridge = vi.hoisted(() => ({
  prepare: vi.fn(async (_dir: string) => '/out/Tessaloom-Resolve'),
  sendJob: vi.fn(),
  layers: vi.fn(),
}));
vi.mock('../index', async (orig) => ({
  ...(await orig<object>()),
  resolvePrepareLayersDir: bridge.prepare,
  resolveSendJob: bridge.sendJob,
  exportResolveLayers: bridge.layers,
}));

const status = (over: Partial<ResolveStatus> = {}): ResolveStatus => ({
  running: true, project: 'Race day', timeline: 'Main edit', fps: 25, width: 1920, height: 1080, videoTracks: 1,
  startFrame: 86400, ageSecs: 0, version: '5', ...over,
});
const installed = { installed: true, upToDate: true, path: '/s/Tessaloom.lua', version: '5' };

describe('render size and the export frame', () => {
  it.each([
    ['square project on a 16:9 timeline', { width: 1920, height: 1080, fps: 25 }, [1080, 1080], { width: 1080, height: 1080, fps: 25 }],
    ['16:9 project on a portrait timeline', { width: 1080, height: 1920, fps: 30 }, [1920, 1080], { width: 1080, height: 608, fps: 30 }],
    ['same shape', { width: 3840, height: 2160, fps: 59.94 }, [1920, 1080], { width: 3840, height: 2160, fps: 59.94 }],
    ['no frame rate', { width: 1920, height: 1080, fps: null }, [1920, 1080], null],
    ['no height', { width: 1920, height: null, fps: 25 }, [1920, 1080], null],
  ] as const)('tlDims: %s', (_n, tl, [q, p], expected) => {
    expect(tlDims(tl, { width: q, height: p })).toEqual(expected);
  });

  it('centres a square render in a 16:9 timeline frame', () => {
    const frame = exportFrame({ width: 1080, height: 1080 }, { width: 1920, height: 1080 });
    expect([frame.width, frame.height]).toEqual([1920, 1080]);
    const x = 0.25;
    const placed = frame.place({ path: 'p', name: 'n', x, y: 0.5, w: 0.5, h: 0.25 });
    expect(placed.x).toBeCloseTo((420 + x * 1080) / 1920, 12);
    expect(placed.y).toBeCloseTo(0.5, 12);
    expect(placed.w).toBeCloseTo((0.5 * 1080) / 1920, 12);
    expect(placed.h).toBeCloseTo(0.25, 12);
  });

  it.each([
    ['render at half the timeline size', { width: 1920, height: 1080 }, { width: 3840, height: 2160 }, [1920, 1080]],
    ['no timeline size', { width: 1280, height: 720 }, null, [1280, 720]],
    ['portrait render on a landscape timeline', { width: 1080, height: 1920 }, { width: 1920, height: 1080 }, [3413, 1920]],
  ] as const)('export frame: %s', (_n, render, tl, [ew, eh]) => {
    const frame = exportFrame(render, tl);
    expect([frame.width, frame.height]).toEqual([ew, eh]);
    if (ew === render.width && eh === render.height) {
      const layer = { path: 'p', name: 'n', x: 0.1, y: 0.2, w: 0.3, h: 0.4 };
      expect(frame.place(layer)).toEqual(layer);
    }
  });
});

describe('connection and blockers', () => {
  it.each([
    ['a bridge of version 4 running with script 5 installed', status({ version: '4' }), installed, false,
      { staleBridge: true, needsBridge: false, hasTimeline: true }],
    ['running and up to date', status(), installed, false, { staleBridge: false, needsBridge: false, hasTimeline: true }],
    ['an older script installed', status({ version: '4' }), { ...installed, upToDate: false }, false,
      { staleBridge: false, needsBridge: true }],
    ['not installed, not running', status({ running: false }), { ...installed, installed: false, upToDate: false }, false,
      { connected: false, needsBridge: true, staleBridge: false }],
    ['running without a timeline', status({ timeline: null, fps: null, width: null, height: null }), installed, false,
      { connected: true, hasTimeline: false }],
    ['no answer yet', null, null, false, { checking: true, connected: false }],
    ['a send busy while the check fails', null, installed, true, { checking: false, connected: true, hasTimeline: false }],
  ] as const)('%s', (_n, s, i, busy, expected) => {
    expect(connectionState({ status: s, install: i, checkFailed: false, busy })).toMatchObject(expected);
  });

  it.each([
    ['desktop, not running', { connected: false }, {}, ['Start the bridge in Resolve']],
    ['desktop, no timeline', { connected: true, hasTimeline: false }, {}, ['Open a timeline in Resolve']],
    ['desktop, stale bridge blocks nothing', { connected: true, hasTimeline: true, staleBridge: true }, {}, []],
    ['browser, stale bridge', { connected: true, hasTimeline: true, staleBridge: true }, { browser: true },
      ['Update and run the shared-folder bridge']],
    ['browser, script missing and not running', { connected: false, needsBridge: true }, { browser: true },
      ['Update and run the shared-folder bridge', 'Start the bridge in Resolve']],
    ['another export running', { connected: true, hasTimeline: true }, { exportActive: true }, ['An export is already running']],
    ['its own send running', { connected: true, hasTimeline: true }, { exportActive: true, busy: true }, []],
  ] as const)('blockers: %s', (_n, flags, ctx, texts) => {
    const none: ConnectionState = { checking: false, connected: false, hasTimeline: false, needsBridge: false, staleBridge: false };
    const c = { ...none, ...(flags as Partial<ConnectionState>) };
    expect(resolveBlockers(c, { browser: false, exportActive: false, busy: false, ...ctx }).map((b) => b.text)).toEqual(texts);
  });
});

describe('send outcome', () => {
  const run = { cancelled: false, totalLayers: 4, sentCount: 4, alreadySent: 0 };
  it.each([
    ['cancelled during the 2nd of 4 after 1 placed', { ...run, cancelled: true, sentCount: 1 }, false,
      { done: 'Cancelled after placing 1 layer(s).', error: null }],
    ['cancelled before anything was placed', { ...run, cancelled: true, sentCount: 0 }, false, { done: null, error: null }],
    ['aborted without the run noticing', { ...run, sentCount: 2 }, true, { done: 'Cancelled after placing 2 layer(s).', error: null }],
    ['no visible gauges', { ...run, totalLayers: 0, sentCount: 0 }, false,
      { done: null, error: { prefix: 'DaVinci Resolve', raw: 'No visible gauges to send.' } }],
    ['bridge stopped after 2 of 5', { ...run, totalLayers: 5, sentCount: 2, sendError: 'DaVinci Resolve didn\'t respond in time.' }, false,
      { done: null, error: {
        prefix: 'Placed 2 of 5 layer(s), then Resolve stopped. Restart the bridge and resend to finish',
        raw: 'DaVinci Resolve didn\'t respond in time.' } }],
    ['the first send refused', { ...run, sentCount: 0, sendError: 'No timeline is open. Open a timeline and try again.' }, false,
      { done: null, error: { prefix: 'DaVinci Resolve', raw: 'No timeline is open. Open a timeline and try again.' } }],
    ['all placed', run, false, { done: 'Added 4 overlay layer(s) to your timeline.', error: null }],
    ['resumed', { ...run, sentCount: 3, alreadySent: 2, totalLayers: 5 }, false,
      { done: 'Resumed — 5 layer(s) on your timeline (3 new this time).', error: null }],
    ['with a warning', { ...run, warning: '2 map tiles unavailable — check your connection' }, false,
      { done: 'Added 4 overlay layer(s) to your timeline. 2 map tiles unavailable — check your connection.', error: null }],
  ] as const)('%s', (_n, r, aborted, expected) => {
    expect(sendOutcome(r, aborted)).toEqual(expected);
  });
});

describe('runResolveSend', () => {
  const request = (over: Partial<SendRequest> = {}): SendRequest => ({
    status: status(), render: { width: 1080, height: 1080, fps: 25 },
    settings: { ...useAppStore.getState().exportSettings, resolveMode: 'separate', resolvePosition: 'playhead', outputDir: '/out' },
    inSec: 10, outSec: 20, ...over,
  });

  beforeEach(() => {
    bridge.prepare.mockReset().mockResolvedValue('/out/Tessaloom-Resolve');
    bridge.sendJob.mockReset().mockResolvedValue({ ok: true, message: 'Added', frame: 90000 });
    bridge.layers.mockReset();
    useResolveSend.setState({ busy: false, done: 'old', error: { prefix: 'old', raw: 'old' } });
    useAppStore.getState().setExporting({ active: false, cancel: false });
  });

  it('sends each layer as a job of its own, moved into the timeline frame, under one send id', async () => {
    bridge.layers.mockImplementation(async (o) => {
      expect(useResolveSend.getState()).toMatchObject({ busy: true, done: null, error: null });
      await o.onLayerReady({ path: `${o.layersDir}/a.mov`, name: 'Speed', x: 0, y: 0, w: 1, h: 0.5 }, undefined);
      await o.onLayerReady({ path: `${o.layersDir}/b.mov`, name: 'Power', x: 0.5, y: 0.5, w: 0.5, h: 0.5 }, 90000);
      return { cancelled: false, totalLayers: 2, sentCount: 2, alreadySent: 0, layers: [] };
    });
    await runResolveSend(request());
    expect(bridge.prepare).toHaveBeenCalledWith('/out');
    expect(bridge.layers.mock.calls[0][0]).toMatchObject({
      mode: 'separate', width: 1080, height: 1080, fps: 25, inSec: 10, outSec: 20, layersDir: '/out/Tessaloom-Resolve',
      target: 'Race day\nMain edit',
    });
    const [first, second] = bridge.sendJob.mock.calls;
    expect(first.slice(1, 5)).toEqual(['separate', 'playhead', 1920, 1080]);
    expect(first[0]).toHaveLength(1);
    expect(first[0][0].x).toBeCloseTo(420 / 1920, 12);
    expect(first[0][0].w).toBeCloseTo(1080 / 1920, 12);
    expect(second[0][0].x).toBeCloseTo((420 + 540) / 1920, 12);
    expect(first[5]).toBe(second[5]);
    expect([first[6], second[6]]).toEqual([undefined, 90000]);
    expect(useResolveSend.getState()).toEqual({ busy: false, done: 'Added 2 overlay layer(s) to your timeline.', error: null });
  });

  it('aborts the pending job when the user cancels the export', async () => {
    let signal: AbortSignal | undefined;
    bridge.sendJob.mockImplementation(async (...args: unknown[]) => {
      signal = args[7] as AbortSignal;
      useAppStore.getState().setExporting({ cancel: true });
      return { ok: true, message: '', frame: 1 };
    });
    bridge.layers.mockImplementation(async (o) => {
      useAppStore.getState().setExporting({ active: true, cancel: false });
      await o.onLayerReady({ path: 'p', name: 'n', x: 0, y: 0, w: 1, h: 1 }, undefined);
      useAppStore.getState().setExporting({ active: false, cancel: false });
      return { cancelled: true, totalLayers: 3, sentCount: 1, alreadySent: 0, layers: [] };
    });
    await runResolveSend(request());
    expect(signal?.aborted).toBe(true);
    expect(useResolveSend.getState().done).toBe('Cancelled after placing 1 layer(s).');
  });

  it.each([
    ['a layers folder that cannot be made', () => bridge.prepare.mockRejectedValue('Could not create the layers folder: No space left'),
      { done: null, error: { prefix: 'DaVinci Resolve', raw: 'Could not create the layers folder: No space left' } }],
    ['an export already running', () => bridge.layers.mockRejectedValue(new Error('An export is already running')),
      { done: null, error: { prefix: 'DaVinci Resolve', raw: 'An export is already running' } }],
    ['a render failing after a cancel', () => bridge.layers.mockImplementation(async () => {
      useAppStore.getState().setExporting({ cancel: true });
      throw new Error('ffmpeg exited with status 1');
    }), { done: 'Cancelled.', error: null }],
  ] as const)('%s', async (_n, arrange, expected) => {
    arrange();
    await runResolveSend(request());
    expect(useResolveSend.getState()).toEqual({ busy: false, ...expected });
  });
});
