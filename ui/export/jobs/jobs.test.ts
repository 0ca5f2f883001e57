import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../app/store';
import type { Source } from '../../app/store/projectModel';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { Lap } from '../../telemetry/track';
import { addSample, estimate } from './exportEta';
import { useResolveSend } from '../../resolve/panel/resolveSendStore';
import { useExportJobs } from './exportJobsStore';
import { lapExportSource, runLapExports } from './lapExports';
import { runExportJob } from './runExportJob';

const h = vi.hoisted(() => ({
  runExport: vi.fn(),
  fileExists: vi.fn(async (_p: string) => false),
  confirm: vi.fn(async (_m: string) => true),
}));
vi.mock('../driver', async (orig) => ({ ...(await orig<object>()), runExport: h.runExport }));
vi.mock('../../app/commands', async (orig) => ({ ...(await orig<object>()), fileExists: h.fileExists }));
vi.mock('../../app/dialogs', async (orig) => ({ ...(await orig<object>()), confirmDialog: h.confirm }));

const lap = (index: number, startT: number, endT: number, isComplete = true): Lap => ({
  index, startT, endT, duration: endT - startT, isComplete,
});
const sourceWith = (laps: Lap[], bestLap = 1, id = 'src_a'): Source => ({
  id, filePath: '/x.fit', offsetSec: 0, stretch: 1,
  track: makeTrack(series(10, 10, () => ({})), { laps, bestLap }),
});
const settings = () => ({
  ...useAppStore.getState().exportSettings, format: 'mp4' as const, fps: 10, outputDir: '/out/rides', filePrefix: 'ride_',
});

beforeEach(() => {
  h.runExport.mockReset();
  h.fileExists.mockReset().mockResolvedValue(false);
  h.confirm.mockReset().mockResolvedValue(true);
  useAppStore.getState().setExporting({ active: false, cancel: false });
  useExportJobs.setState({ current: null, result: null, retry: null });
});

describe('useExportEta', () => {
  it.each([
    ['inactive', [], 0, 100, null, false, { elapsed: null, eta: 'estimating…', fps: null }],
    ['first frame only', [[1000, 0]], 0, 100, 0, true, { elapsed: '0:01', eta: 'estimating…', fps: null }],
    ['steady 10 fps', [[1000, 0], [3000, 20], [5000, 40]], 40, 100, 0, true, { elapsed: '0:05', eta: '~0:06 left', fps: '10.0 fps' }],
    ['all rendered', [[1000, 50], [2000, 100]], 100, 100, 0, true, { elapsed: '0:02', eta: 'finishing…', fps: '50.0 fps' }],
    ['rate from the last 5 s only', [[0, 0], [9000, 10], [10_000, 30]], 30, 130, 0, true, { elapsed: '0:10', eta: '~0:05 left', fps: '20.0 fps' }],
  ] as const)('%s', (_n, raw, frame, total, startedAt, active, expected) => {
    const samples = raw.map(([at, f]) => ({ at, frame: f }));
    const now = samples.length ? samples[samples.length - 1].at : 0;
    expect(estimate(samples, now, frame, total, startedAt, active)).toEqual(expected);
  });

  it('drops samples older than 10 s while more than two remain', () => {
    let s = addSample([], 0, 0);
    s = addSample(s, 5000, 5);
    s = addSample(s, 20_000, 20);
    expect(s.map((x) => x.at)).toEqual([5000, 20_000]);
  });
});

describe('lap exports', () => {
  it('picks the source a lap gauge shows, else the first with a complete lap', () => {
    const none = sourceWith([lap(1, 0, 10, false)], 1, 'src_none');
    const laps = sourceWith([lap(1, 0, 10)], 1, 'src_laps');
    const gauge = (field: string, sourceId?: string) => ({ visible: true, variant: 'numeric', value: { field }, sourceId }) as never;
    expect(lapExportSource([none, laps], [gauge('speed', 'src_none'), gauge('lapTime', 'src_laps')])?.id).toBe('src_laps');
    expect(lapExportSource([none, laps], [])?.id).toBe('src_laps');
    expect(lapExportSource([none], [])).toBeNull();
  });

  it('exports each lap inside the video, names the files and notes the skipped one', async () => {
    const src = sourceWith([lap(1, 0, 20), lap(2, 20, 40), lap(3, 40, 95), lap(4, 50, 70)]);
    h.runExport.mockImplementation(async (run) => ({ framesWritten: Math.round((run.outSec - run.inSec) * run.fps), cancelled: false, outputDir: `/out/rides/${run.filePrefix}.mp4` }));
    const done = await runLapExports(src, { mode: 'each', roll: false }, settings(), 90);
    expect(h.runExport.mock.calls.map(([r]) => r.filePrefix)).toEqual(['ride_lap1_', 'ride_lap2_', 'ride_lap4_']);
    expect(done).toEqual({
      text: 'Saved 3 laps · 600 frames → rides · skipped lap 3 (not fully in the video)',
      path: '/out/rides/ride_lap4_.mp4',
    });
  });

  it('stops at a cancelled lap and reports how many were done', async () => {
    const src = sourceWith([lap(1, 0, 20), lap(2, 20, 40), lap(3, 40, 60)]);
    h.runExport
      .mockResolvedValueOnce({ framesWritten: 220, cancelled: false, outputDir: '/a' })
      .mockResolvedValueOnce({ framesWritten: 12, cancelled: true, outputDir: '/b' });
    const done = await runLapExports(src, { mode: 'each', roll: true }, settings(), 90);
    expect(done).toEqual({ text: 'Export cancelled after 1 of 3 laps', path: '/b' });
    expect(h.runExport).toHaveBeenCalledTimes(2);
  });

  it('asks before overwriting and does nothing on no', async () => {
    const src = sourceWith([lap(1, 0, 20), lap(2, 20, 40)]);
    h.fileExists.mockResolvedValue(true);
    h.confirm.mockResolvedValue(false);
    expect(await runLapExports(src, { mode: 'each', roll: false }, settings(), 90)).toBeNull();
    expect(h.confirm).toHaveBeenCalledWith('Overwrite 2 existing lap exports?');
    expect(h.runExport).not.toHaveBeenCalled();
  });

  it('fails when no lap lies inside the video', async () => {
    const src = sourceWith([lap(1, 80, 120)]);
    await expect(runLapExports(src, { mode: 'each', roll: false }, settings(), 90)).rejects.toThrow(
      'No lap is fully inside the video · skipped lap 1 (not fully in the video)',
    );
  });
});

describe('runExportJob', () => {
  const job = (over: object = {}) => ({ run: { ...settings(), ...over }, lengthSec: 10, frames: 100, settingsLine: '1920×1080 · 30 fps · MP4', outPath: '/out/rides/ride.mp4' });

  it.each([
    ['png cancelled', { format: 'png' }, { framesWritten: 1234, cancelled: true, outputDir: '/out' }, { kind: 'cancelled', text: 'Cancelled — 1,234 frames already written' }],
    ['mp4 cancelled', {}, { framesWritten: 20, cancelled: true, outputDir: '/o.mp4' }, { kind: 'cancelled', text: 'Cancelled — no video saved' }],
    ['png saved', { format: 'png' }, { framesWritten: 1500, cancelled: false, outputDir: '/out' }, { kind: 'done', text: 'Saved 1,500 frames', path: '/out' }],
    ['mp4 saved with a warning', {}, { framesWritten: 9, cancelled: false, outputDir: '/o.mp4', warning: '1 map tile unavailable — check your connection' },
      { kind: 'done', text: 'Saved ride.mp4 · 1 map tile unavailable — check your connection', path: '/o.mp4' }],
  ])('%s', async (_n, over, result, outcome) => {
    h.runExport.mockResolvedValue(result);
    await runExportJob(job(over));
    expect(useExportJobs.getState().result).toEqual(outcome);
  });

  it('a normal export clears what the last Resolve send showed, and keeps a send that is still busy', async () => {
    useResolveSend.setState({ busy: true, done: 'Added 2 overlay layer(s) to your timeline.', error: { prefix: 'DaVinci Resolve', raw: 'x' } });
    h.runExport.mockResolvedValue({ framesWritten: 1, cancelled: false, outputDir: '/o.mp4' });
    await runExportJob(job());
    expect(useResolveSend.getState()).toEqual({ busy: true, done: null, error: null });
    useResolveSend.setState({ busy: false });
  });

  it('a failed hardware mp4 export offers a retry with hardware encoding off; a failed png none', async () => {
    h.runExport.mockRejectedValueOnce(new Error('ffmpeg exited with status 1'));
    await runExportJob(job({ gpu: true }));
    expect(useExportJobs.getState().result).toEqual({ kind: 'error', prefix: 'Export failed', raw: 'ffmpeg exited with status 1' });
    h.runExport.mockResolvedValueOnce({ framesWritten: 3, cancelled: false, outputDir: '/o.mp4' });
    useExportJobs.getState().retry!();
    await vi.waitFor(() => expect(useExportJobs.getState().result?.kind).toBe('done'));
    expect(h.runExport.mock.calls[1][0].gpu).toBe(false);
    h.runExport.mockRejectedValueOnce('disk full');
    await runExportJob(job({ format: 'png', gpu: true }));
    expect(useExportJobs.getState()).toMatchObject({ retry: null, result: { raw: 'disk full' } });
  });

  it('does nothing while an export is active, and opening another project clears the outcome', async () => {
    useAppStore.getState().setExporting({ active: true });
    await runExportJob(job());
    expect(h.runExport).not.toHaveBeenCalled();
    useAppStore.getState().setExporting({ active: false });
    useExportJobs.setState({ result: { kind: 'cancelled', text: 'x' } });
    useAppStore.setState({ projectGen: useAppStore.getState().projectGen + 1 });
    expect(useExportJobs.getState().result).toBeNull();
  });
});
