import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DEFAULT_EXPORT_SETTINGS } from '../../app/store/exportPrefs';
import { BROWSER_DOWNLOAD_LIMIT, INVALID_RANGE, planBrowserExport } from './browserExportPlan';
import { exportBrowserPng } from './exportBrowserPng';
import type { ExportCanvas } from './exportTypes';
import { finalizeWithin } from './finalizeWithin';
import { CappedMemoryFile, DOWNLOAD_TOO_BIG } from './memoryTarget';
import { LastLogLine, wasmEncodeArgs } from './wasmEncoder';
import { INVALID_MANIFEST, checkWasmManifest } from './wasmManifest';
import { WASM_PINS } from './wasmPins';

const settings = (over: Partial<typeof DEFAULT_EXPORT_SETTINGS> = {}) => ({ ...DEFAULT_EXPORT_SETTINGS, outSec: 2, ...over });

describe('planBrowserExport', () => {
  it.each([
    ['a range rounding to no frame', 1920, 1080, { inSec: 0, outSec: 0.01 }],
    ['a negative in-point', 1920, 1080, { inSec: -1, outSec: 1 }],
    ['no frame rate', 1920, 1080, { fps: 0 }],
    ['a fractional size below one', 0.5, 1080, {}],
    ['a size that is not a number', Number.NaN, 1080, {}],
  ])('refuses %s', (_, w, h, over) => {
    expect(() => planBrowserExport(w, h, settings(over))).toThrow(INVALID_RANGE);
  });

  it.each([
    ['mp4 overlay', { format: 'mp4' }, 'mp4', 'avc', false],
    ['webm overlay keeps alpha', { format: 'webm' }, 'webm', 'vp9', true],
    ['mov overlay keeps alpha', { format: 'mov' }, 'mov', 'prores', true],
    ['mov burn-in drops it', { format: 'burn', burnContainer: 'mov' }, 'mov', 'prores', false],
    ['mp4 burn-in', { format: 'burn', burnContainer: 'mp4' }, 'mp4', 'avc', false],
  ] as const)('%s', (_, over, container, codec, keepAlpha) => {
    const plan = planBrowserExport(1920, 1080, settings(over));
    expect([plan.container, plan.codec, plan.keepAlpha]).toEqual([container, codec, keepAlpha]);
  });

  it('works out frames, bitrate, hardware preference and WebAssembly batches', () => {
    const p = planBrowserExport(1920, 1080, settings({ inSec: 1, outSec: 1.02, fps: 30, gpu: false }));
    expect([p.frames, p.bitrate, p.preference, p.wasmBatch]).toEqual([1, 6_220_800, 'prefer-software', 8]);
    expect(planBrowserExport(320, 240, settings({ bitrateMbps: 2.5 })).bitrate).toBe(2_500_000);
    expect(planBrowserExport(320, 240, settings()).bitrate).toBe(4_000_000);
    expect(planBrowserExport(320, 240, settings()).wasmBatch).toBe(16);
    expect(planBrowserExport(8192, 8192, settings()).wasmBatch).toBe(1);
  });
});

describe('the WebAssembly encoder', () => {
  it.each([
    [{ parts: ['ffmpeg-core.wasm.0', 'ffmpeg-core.wasm.12'] }, true],
    [{ parts: [] }, false],
    [{ parts: ['ffmpeg-core.wasm.0', '../ffmpeg-core.wasm.1'] }, false],
    [{ parts: ['ffmpeg-core.wasm.1x'] }, false],
    [{ parts: 'ffmpeg-core.wasm.0' }, false],
    [['ffmpeg-core.wasm.0'], false],
    [null, false],
  ])('manifest %j accepted: %s', (manifest, ok) => {
    if (ok) expect(checkWasmManifest(manifest).parts).toEqual((manifest as { parts: string[] }).parts);
    else expect(() => checkWasmManifest(manifest)).toThrow(INVALID_MANIFEST);
  });

  it('quotes the last log line before "Aborted()"', () => {
    const log = new LastLogLine();
    for (const line of ['frame=    1', '[libx264 @ 0x1] height not divisible by 2 (320x241)', 'Aborted()', '']) log.take(line);
    expect(log.line).toBe('[libx264 @ 0x1] height not divisible by 2 (320x241)');
  });

  it.each([
    ['prores', true, 0, ['-c:v', 'prores_ks', '-profile:v', '4', '-pix_fmt', 'yuva444p10le', '-alpha_bits', '16', 'segment.mov']],
    ['prores', false, 0, ['-c:v', 'prores_ks', '-profile:v', '3', '-pix_fmt', 'yuv422p10le', 'segment.mov']],
    ['vp9', true, 0, ['-c:v', 'libvpx-vp9', '-pix_fmt', 'yuva420p', '-b:v', '0', '-crf', '28', '-deadline', 'good', '-cpu-used', '4',
      '-auto-alt-ref', '0', 'segment.webm']],
    ['avc', false, 12, ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-preset', 'ultrafast', '-bf', '0', '-b:v', '12M', 'segment.mp4']],
    ['avc', false, 0, ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-preset', 'ultrafast', '-bf', '0', '-crf', '18', 'segment.mp4']],
  ] as const)('%s alpha=%s bitrate=%i', (codec, alpha, bitrateMbps, tail) => {
    const args = wasmEncodeArgs({ width: 64, height: 48, fps: 29.97, codec, alpha, bitrateMbps }, 7);
    expect(args.slice(0, 17)).toEqual(['-hide_banner', '-y', '-f', 'rawvideo', '-pixel_format', 'rgba', '-video_size', '64x48',
      '-framerate', '29.97', '-i', 'frames.rgba', '-frames:v', '7', '-an', '-threads', '1']);
    expect(args.slice(17)).toEqual(tail);
  });

  it('runs only the encoder build whose digests the interface carries', () => {
    const modules = join(import.meta.dirname, '../../node_modules/@ffmpeg');
    const digest = (path: string) => createHash('sha256').update(readFileSync(join(modules, path))).digest('hex');
    expect(WASM_PINS).toEqual({
      'worker.js': digest('ffmpeg/dist/esm/worker.js'),
      'const.js': digest('ffmpeg/dist/esm/const.js'),
      'errors.js': digest('ffmpeg/dist/esm/errors.js'),
      'ffmpeg-core.js': digest('core/dist/esm/ffmpeg-core.js'),
      'ffmpeg-core.wasm': digest('core/dist/esm/ffmpeg-core.wasm'),
    });
  }, 60_000);
});

describe('memory targets and finishing', () => {
  it('refuses the write that would pass the download limit, wherever it lands', () => {
    const file = new CappedMemoryFile(1000);
    file.write(new Uint8Array(600), 0);
    file.write(new Uint8Array(10), 990);
    expect(() => file.write(new Uint8Array(11), 990)).toThrow(DOWNLOAD_TOO_BIG);
    expect(file.size).toBe(1000);
    expect(new CappedMemoryFile().limit).toBe(BROWSER_DOWNLOAD_LIMIT);
  });

  it.each([
    ['done', true, false, 1000],
    ['cancel', false, true, 1000],
    ['timeout', false, false, 30],
  ] as const)('ends with %s', async (outcome, finishes, cancelled, limit) => {
    const output = finishes ? Promise.resolve() : new Promise<void>(() => undefined);
    expect(await finalizeWithin(output, () => cancelled, limit, 5)).toBe(outcome);
  });
});

describe('PNG frames in the browser', () => {
  const canvas = { width: 4, height: 4, convertToBlob: async () => new Blob([new Uint8Array([137, 80, 78, 71])]) } as unknown as ExportCanvas;
  it('reports no frames written when a download is cancelled, since the archive is dropped', async () => {
    let drawn = 0;
    const result = await exportBrowserPng({
      canvas, settings: settings({ format: 'png', outputDir: '/downloads', filePrefix: 'lap_' }), outPath: '/downloads',
      draw: () => void drawn++, cancelled: () => drawn >= 3, progress: () => undefined,
    }, 60);
    expect(result).toEqual({ framesWritten: 0, cancelled: true, outputDir: '/downloads/lap.zip' });
    expect(drawn).toBe(3);
  });
});
