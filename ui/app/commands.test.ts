// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const bridge = vi.hoisted(() => ({
  native: true,
  calls: [] as { cmd: string; args: unknown; options: unknown }[],
  answers: new Map<string, unknown>(),
}));
// Only the transport is replaced; how file URLs are made stays the real code.
vi.mock('./bridge/core', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./bridge/core')>()),
  hasNativeBridge: () => bridge.native,
  invoke: async (cmd: string, args?: unknown, options?: unknown) => {
    bridge.calls.push({ cmd, args, options });
    const answer = bridge.answers.get(cmd);
    return typeof answer === 'function' ? answer(args) : (answer ?? null);
  },
}));

import {
  invokeCommand, parseTelemetry, readTextFile, saveBinaryFile, saveGauge, listGauges, deleteGauge, videoBegin,
  writeFramesRgba, videoWrite,
} from './commands';
import { fileSrc, mimeForPath, openUrl, pickProjectSavePath, toDataUrl } from './dialogs';
import { errorText } from './commandTypes';

beforeEach(() => {
  bridge.native = true;
  bridge.calls.length = 0;
  bridge.answers.clear();
});

describe('desktop wrapper', () => {
  it('sends each command with its keys', async () => {
    await parseTelemetry('/a.gpx');
    await videoBegin(1920, 1080, 30, '/o.mp4', 'mp4', '#000', true, false, false, { bitrateMbps: 12 });
    expect(bridge.calls.map((c) => [c.cmd, c.args])).toEqual([
      ['parse_telemetry', { path: '/a.gpx', gate: null }],
      ['video_begin', {
        width: 1920, height: 1080, fps: 30, outPath: '/o.mp4', format: 'mp4', background: '#000', gpu: true,
        encoded: false, proresFast: false, bitrateMbps: 12,
      }],
    ]);
  });

  it('percent-encodes raw-body headers', async () => {
    const bytes = new Uint8Array([1, 2]);
    await saveBinaryFile('/tmp/my file#1.png', bytes);
    await writeFramesRgba('/out dir', 'f#', 5, 6, 640, 360, 2, bytes, [1, 1]);
    expect(bridge.calls[0]).toEqual({ cmd: 'save_binary_file', args: bytes, options: { headers: { path: '%2Ftmp%2Fmy%20file%231.png' } } });
    expect(bridge.calls[1].options).toEqual({
      headers: { dir: '%2Fout%20dir', prefix: 'f%23', start: '5', count: '2', width: '640', height: '360', pad: '6', lens: '1,1' },
    });
  });

  it('drops one leading byte-order mark', async () => {
    bridge.answers.set('read_text_file', '\ufeff\ufeffabc');
    expect(await readTextFile('/x')).toBe('\ufeffabc');
  });

  it('passes native failure texts on unchanged', async () => {
    bridge.answers.set('file_exists', () => Promise.reject('No such file or directory (os error 2)'));
    await expect(invokeCommand('file_exists', { path: '/x' })).rejects.toBe('No such file or directory (os error 2)');
    expect(errorText('plain')).toBe('plain');
    expect(errorText(new Error('boxed'))).toBe('boxed');
  });

  it.each([
    ['/p/My Ride', false, null, '/p/My Ride.overlay.json'],
    ['/p/My Ride', true, true, '/p/My Ride.overlay.json'],
    ['/p/My Ride', true, false, null],
    ['/p/RIDE.JSON', true, null, '/p/RIDE.JSON'],
    [null, false, null, null],
  ])('project save path for %s', async (chosen, exists, yes, expected) => {
    bridge.answers.set('plugin:dialog|save', chosen);
    bridge.answers.set('file_exists', exists);
    bridge.answers.set('plugin:dialog|message', yes);
    expect(await pickProjectSavePath()).toBe(expected);
    const asked = bridge.calls.find((c) => c.cmd === 'plugin:dialog|message');
    expect(asked ? (asked.args as { message: string }).message : null).toBe(
      yes === null ? null : '"My Ride.overlay.json" already exists. Replace it?',
    );
  });

  it('serves local files through the shell, videos through its media server', () => {
    window.__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app', media: 'http://127.0.0.1:9/tok' };
    try {
      expect(fileSrc('/v/thumb.png')).toBe('tessaloom://app/__file/v/thumb.png');
      expect(fileSrc('/home/é t/#1+2?.png')).toBe('tessaloom://app/__file/home/%C3%A9%20t/%231%2B2%3F.png');
      expect(fileSrc('relative/x.png')).toBe('tessaloom://app/__file/relative/x.png');
      expect(fileSrc('/v/clip.MP4')).toBe('http://127.0.0.1:9/tok/v/clip.MP4');
      expect(fileSrc('/home/é t/#1.mp4')).toBe('http://127.0.0.1:9/tok/home/%C3%A9%20t/%231.mp4');
    } finally {
      delete window.__TESSALOOM_NATIVE__;
    }
  });
});

describe('browser wrapper', () => {
  beforeEach(() => {
    bridge.native = false;
  });

  it('refuses what the browser cannot do', async () => {
    await expect(videoWrite(new Uint8Array(1), 1, [1])).rejects.toThrow('The browser does not provide video_write.');
    await expect(invokeCommand('resolve_status')).rejects.toThrow('The browser does not provide resolve_status.');
    expect(bridge.calls).toEqual([]);
    expect(await invokeCommand('ffmpeg_available')).toBe(true);
    expect(await invokeCommand('set_quit_guard', { on: true })).toBeNull();
  });

  it('keeps library items in the file store', async () => {
    await saveGauge({ id: 'g1', kind: 'speed' });
    await expect(saveGauge({ id: '' })).rejects.toThrow('This library item has no valid ID.');
    await expect(saveGauge(null)).rejects.toThrow('This library item has no valid ID.');
    expect(await listGauges()).toEqual([{ id: 'g1', kind: 'speed' }]);
    await deleteGauge('g1');
    expect(await listGauges()).toEqual([]);
  });

  it('answers place names from the cache the second time', async () => {
    const fetchMock = vi.fn(async () => new Response('{"address": {"road": "Main"}}'));
    vi.stubGlobal('fetch', fetchMock);
    const first = await invokeCommand('reverse_geocode', { lat: 48.856614, lon: 2.3522219 });
    const second = await invokeCommand('reverse_geocode', { lat: 48.85659, lon: 2.35224 });
    expect(first).toEqual([false, '{"address":{"road":"Main"}}']);
    expect(second).toEqual([true, '{"address":{"road":"Main"}}']);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(String((fetchMock.mock.calls[0] as unknown[])[0])).toContain('?format=jsonv2&lat=48.856614&lon=2.3522219&zoom=18&addressdetails=1');
    await expect(invokeCommand('reverse_geocode', { lat: 91, lon: 0 })).rejects.toThrow('Coordinate out of range.');
    fetchMock.mockResolvedValueOnce(new Response('busy', { status: 429 }));
    await expect(invokeCommand('reverse_geocode', { lat: 1, lon: 1 })).rejects.toThrow('Geocoder returned 429');
    vi.unstubAllGlobals();
  });

  it('checks a CARTO key by comparing the two tiles', async () => {
    const tiles = (plain: string, keyed: string, status = 200) =>
      vi.fn(async (url: string) => new Response(url.includes('?key=') ? keyed : plain, { status }));
    vi.stubGlobal('fetch', tiles('watermark', 'watermark'));
    expect(await invokeCommand('verify_carto_key', { key: ' k ' })).toBe(false);
    vi.stubGlobal('fetch', tiles('watermark', 'watermarK'));
    expect(await invokeCommand('verify_carto_key', { key: 'k' })).toBe(true);
    vi.stubGlobal('fetch', tiles('x', 'x', 403));
    await expect(invokeCommand('verify_carto_key', { key: 'k' })).rejects.toThrow('CARTO returned 403');
    expect(await invokeCommand('verify_carto_key', { key: '   ' })).toBe(false);
    vi.unstubAllGlobals();
  });

  it('opens only web links, in a tab cut off from the page', async () => {
    await expect(openUrl('mailto:a@b.c')).rejects.toThrow('Unsupported external link.');
    const tab = { opener: {} as unknown, location: { href: '' } };
    const open = vi.spyOn(window, 'open').mockReturnValue(tab as unknown as Window);
    await openUrl('https://example.com/x');
    expect(tab.opener).toBeNull();
    expect(tab.location.href).toBe('https://example.com/x');
    open.mockReturnValue(null);
    await expect(openUrl('https://example.com')).rejects.toThrow(
      'Your browser blocked the new tab. Allow pop-ups for Tessaloom and try again.',
    );
    open.mockRestore();
  });
});

describe('data URLs and types', () => {
  it('encodes bytes in slices', () => {
    const big = new Uint8Array(70_000).map((_, i) => i % 251);
    const url = toDataUrl(big, 'image/png');
    expect(url.startsWith('data:image/png;base64,')).toBe(true);
    expect(Buffer.from(url.split(',')[1], 'base64').equals(Buffer.from(big))).toBe(true);
  });
  it.each([
    ['a.PNG', 'image/png'], ['b.jpeg', 'image/jpeg'], ['c.tar.svg', 'image/svg+xml'], ['d', 'application/octet-stream'],
    ['e.webp', 'image/webp'], ['f.gif', 'application/octet-stream'],
  ])('%s is %s', (path, mime) => {
    expect(mimeForPath(path)).toBe(mime);
  });
});
