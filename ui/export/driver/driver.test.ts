import { beforeEach, describe, expect, it } from 'vitest';
import { useAppStore } from '../../app/store';
import { exportOutputPath, frameDigits, safeFileName, sanitizeFilePrefix } from './fileNames';
import { loopSizes } from './loopSizes';
import { preloadWarning } from './preloads';
import { checkExport, runExport } from './runExport';
import { untilCancelled, withTimeout } from './waits';

describe('loop sizes', () => {
  it.each([
    // processors, width, height, frames per batch, workers, batches in flight
    [16, 1920, 1080, 8, 6, 6],
    [2, 1920, 1080, 2, 2, 2],
    [1, 1920, 1080, 2, 2, 2],
    [4, 3840, 2160, 4, 3, 3],
    [8, 8192, 8192, 1, 6, 2],
    [8, 16384, 16384, 1, 6, 1],
    [8, 4096, 4096, 2, 6, 4],
  ])('%i processors at %i×%i: %i frames a batch, %i workers, %i in flight', (n, w, h, b, p, f) => {
    const s = loopSizes(w, h, n);
    expect([s.batchFrames, s.workers, s.inFlight]).toEqual([b, p, f]);
    expect(s.batchFrames * s.frameBytes * s.inFlight <= 512 * 2 ** 20 || s.inFlight === 1).toBe(true);
  });
});

describe('file names', () => {
  it.each([
    [123_456, 6],
    [500, 5],
    [1, 5],
    [1_000_000, 7],
  ])('%i frames number with %i digits', (n, d) => expect(frameDigits(n)).toBe(d));

  it.each([
    ['clip.MP4', 'clip'],
    ['con.x', '_con.x'],
    ['a<b>c:d"e/f\\g|h?i*j\u0001', 'a_b_c_d_e_f_g_h_i_j_'],
    ['x..y', 'x_y'],
    ['run.png.png', 'run.png'],
    ['lpt9.', '_lpt9.'],
  ])('sanitizeFilePrefix(%j) = %j', (input, out) => expect(sanitizeFilePrefix(input)).toBe(out));

  it.each([
    ['nul', '_nul'],
    ['com1.txt', '_com1.txt'],
    ['name. . ', 'name'],
    ['console', 'console'],
  ])('safeFileName(%j) = %j', (input, out) => expect(safeFileName(input)).toBe(out));

  const base = { outputDir: '/home/u/out/', burnContainer: 'mp4' as const };
  it.each([
    [{ filePrefix: 'clip.MP4', format: 'mp4' }, 1, '/home/u/out/clip.mp4'],
    [{ filePrefix: '', format: 'mp4' }, 1, '/home/u/out/overlay.mp4'],
    [{ filePrefix: 'ride_', format: 'mov' }, 1, '/home/u/out/ride.mov'],
    [{ filePrefix: 'ride_', format: 'png' }, 500, '/home/u/out/ride_00001.png'],
    [{ filePrefix: '', format: 'png' }, 123_456, '/home/u/out/000001.png'],
    [{ filePrefix: 'ride', format: 'burn', burnContainer: 'mov' }, 1, '/home/u/out/ride.mov'],
    [{ filePrefix: 'a - ', format: 'webm' }, 1, '/home/u/out/a.webm'],
  ] as const)('%j with %i frames writes %s', (s, frames, path) => {
    expect(exportOutputPath({ ...base, ...s }, frames)).toBe(path);
  });
});

describe('waits', () => {
  it('withTimeout tells whether the promise came in time and passes a rejection on', async () => {
    expect(await withTimeout(Promise.resolve(1), 50)).toBe(true);
    expect(await withTimeout(new Promise(() => undefined), 10)).toBe(false);
    await expect(withTimeout(Promise.reject(new Error('no')), 50)).rejects.toThrow('no');
  });

  it('untilCancelled gives "cancel" once the user cancels', async () => {
    useAppStore.getState().setExporting({ cancel: false });
    const wait = untilCancelled(new Promise(() => undefined));
    setTimeout(() => useAppStore.getState().setExporting({ cancel: true }), 20);
    expect(await wait).toBe('cancel');
    useAppStore.getState().setExporting({ cancel: false });
  });

  it.each([
    [0, 0, ''],
    [1, 0, '1 map tile unavailable — check your connection'],
    [3, 2, '3 map tiles unavailable — check your connection; 2 street name lookups failed — check your connection'],
    [0, 1, '1 street name lookup failed — check your connection'],
  ])('preload warning for %i tiles and %i look-ups', (t, p, text) => expect(preloadWarning(t, p)).toBe(text));
});

describe('runExport refuses', () => {
  beforeEach(() => {
    const s = useAppStore.getState();
    s.setExporting({ active: false, cancel: false });
    useAppStore.setState({
      duration: 60,
      project: { ...s.project, resolution: { width: 1920, height: 1080 }, videoPath: undefined },
    });
  });

  it.each([
    [{ format: 'burn' as const, inSec: 0, outSec: 10 }, 'Burn-in needs a video — load one in the Data panel.'],
    [{ inSec: 1, outSec: 1.01, fps: 30 }, 'The export range is empty — pick a Range with some length.'],
    [{ inSec: 0, outSec: 10, width: 1920, height: 1088 }, "Export size 1920×1088 doesn't match the project's 1920×1080 — pick an Output size, or change the project's Frame size"],
    [{ inSec: 0, outSec: 10, width: 1080, height: 1920 }, "Export size 1080×1920 doesn't match"],
  ])('%j', async (overrides, text) => {
    await expect(runExport({ format: 'png', width: 1920, height: 1080, ...overrides })).rejects.toThrow(text);
    expect(useAppStore.getState().exporting.active).toBe(false);
  });

  it('a second export while one runs', async () => {
    useAppStore.getState().setExporting({ active: true });
    await expect(runExport({ inSec: 0, outSec: 1 })).rejects.toThrow('An export is already running');
  });

  it.each([
    [{ inSec: 0, outSec: 0.02, fps: 30, width: 1920, height: 1080 }, 1],
    [{ inSec: 0, outSec: 10, fps: 30, width: 1280, height: 720 }, 300],
    [{ inSec: 5, outSec: 10, fps: 25, width: 1920, height: 1084 }, 125],
  ])('accepts %j as %i frames', (overrides, total) => {
    const { project, exportSettings } = useAppStore.getState();
    expect(checkExport({ ...exportSettings, format: 'png', ...overrides }, project, 60).total).toBe(total);
  });
});
