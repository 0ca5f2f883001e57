// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { useAppStore } from '../../app/store';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { Track } from '../../telemetry/track';
import { importFile } from './importFile';
import { newSourceId } from './importState';
import { parseFailureHint, parseFailureSummary } from './parseHints';
import { importStravaActivity, importTelemetry, importVideo } from './useImport';

const T0 = 1_700_000_000;
const track = (dur: number, start?: number, extra: Partial<Track> = {}): Track =>
  makeTrack(series(dur + 1, 1, (i) => ({ speed: 3 + (i % 2) })), { ...(start === undefined ? {} : { startUnix: start }), ...extra });

function fakeEnv(tracks: Record<string, Track | Error>, gate?: Promise<void>) {
  let now = 1000;
  return {
    parse: async (path: string) => {
      if (gate) await gate;
      const t = tracks[path];
      if (!t) throw new Error(`no fake for ${path}`);
      if (t instanceof Error) throw t.message;
      return t;
    },
    now: () => now++ - (now % 2),
  };
}

beforeEach(() => {
  useAppStore.getState().resetProject();
});

describe('importFile', () => {
  it('adds, then flashes "Already added", then "Reloaded" once the file changed', async () => {
    const tracks: Record<string, Track> = { '/a.fit': track(60, T0) };
    const env = fakeEnv(tracks);
    expect(await importFile('/a.fit', 'file', undefined, false, env)).toBe(true);
    expect(await importFile('/a.fit', 'file', undefined, false, env)).toBe(true);
    expect(useAppStore.getState().sourceFlash).toMatchObject({ note: 'Already added' });
    tracks['/a.fit'] = track(90, T0);
    await importFile('/a.fit', 'file', undefined, false, env);
    const s = useAppStore.getState();
    expect(s.sources).toHaveLength(1);
    expect(s.sources[0].track.duration).toBe(90);
    expect(s.sourceFlash).toMatchObject({ note: 'Reloaded' });
  });

  it('places a second overlapping recording by its clock, a later one at 0, and shifts nothing before 0', async () => {
    const env = fakeEnv({ '/a.fit': track(600, T0), '/b.gpx': track(60, T0 + 100), '/c.gpx': track(60, T0 + 5000) });
    await importFile('/a.fit', 'file', undefined, false, env);
    await importFile('/b.gpx', 'file', undefined, false, env);
    await importFile('/c.gpx', 'file', undefined, false, env);
    expect(useAppStore.getState().sources.map((x) => x.offsetSec)).toEqual([0, 100, 0]);
  });

  it('shifts the whole project right when a source would start before 0 without a video', async () => {
    const env = fakeEnv({ '/a.fit': track(60, T0 + 5), '/b.fit': track(60, T0) });
    await importFile('/a.fit', 'file', undefined, false, env);
    useAppStore.getState().setProject({ inPoint: 1, outPoint: 10 });
    useAppStore.setState({ currentTime: 2 });
    await importFile('/b.fit', 'file', undefined, false, env);
    const s = useAppStore.getState();
    expect(s.sources.map((x) => x.offsetSec)).toEqual([5, 0]);
    expect([s.project.inPoint, s.project.outPoint, s.currentTime]).toEqual([6, 15, 7]);
    expect(s.duration).toBe(65);
  });

  it('drops a result that arrives after another project was loaded', async () => {
    let release!: () => void;
    const env = fakeEnv({ '/a.fit': track(60, T0) }, new Promise((r) => { release = r; }));
    const pending = importFile('/a.fit', 'file', undefined, false, env);
    useAppStore.getState().resetProject();
    release();
    expect(await pending).toBe(false);
    expect(useAppStore.getState().sources).toEqual([]);
  });

  it('reports a telemetry failure with the file name and the native text unchanged', async () => {
    await importTelemetry('/x/broken.FIT', undefined, fakeEnv({ '/x/broken.FIT': new Error('FIT header is too short') }));
    expect(useAppStore.getState().importError).toEqual({ name: 'broken.FIT', message: 'FIT header is too short' });
    expect(useAppStore.getState().importing).toBe(false);
  });

  it('ignores a second import while one runs', async () => {
    let release!: () => void;
    const env = fakeEnv({ '/a.fit': track(60, T0), '/b.fit': track(60, T0) }, new Promise((r) => { release = r; }));
    const first = importTelemetry('/a.fit', undefined, env);
    expect(await importTelemetry('/b.fit', undefined, env)).toBe(false);
    release();
    await first;
    expect(useAppStore.getState().sources.map((x) => x.filePath)).toEqual(['/a.fit']);
  });
});

describe('importVideo', () => {
  it('replaces the previous camera GPS source in place, keeping its id', async () => {
    const env = fakeEnv({ '/v/GX010001.MP4': track(30, T0, { source: 'gpmf' }), '/v/GX010002.MP4': track(40, T0 + 60, { source: 'gpmf' }) });
    await importVideo('/v/GX010001.MP4', undefined, env);
    const id = useAppStore.getState().sources[0].id;
    await importVideo('/v/GX010002.MP4', undefined, env);
    const s = useAppStore.getState();
    expect(s.sources).toHaveLength(1);
    expect(s.sources[0]).toMatchObject({ id, filePath: '/v/GX010002.MP4', offsetSec: 0, stretch: 1 });
    expect(s.project.videoPath).toBe('/v/GX010002.MP4');
  });

  it.each([
    ['/v/GOPR0001.MOV', 'none'],
    ['/v/holiday.mp4', null],
  ])('%s without GPS leaves gpmfScan %s and no error', async (path, scan) => {
    await importVideo(path, undefined, fakeEnv({ [path]: new Error('no GPMF') }));
    const s = useAppStore.getState();
    expect(s.gpmfScan).toBe(scan);
    expect(s.importError).toBeNull();
    expect(s.project.videoPath).toBe(path);
  });

  it('sets a webm without looking for GPS', async () => {
    await importVideo('/v/clip.webm', undefined, fakeEnv({}));
    expect(useAppStore.getState()).toMatchObject({ importing: false, gpmfScan: null, project: { videoPath: '/v/clip.webm' } });
  });
});

describe('Strava activity import', () => {
  it('syncs to the clip by its clock and reports the save', async () => {
    useAppStore.getState().setProject({ videoPath: '/v.mp4' });
    const result = await importStravaActivity('42', { start: T0 + 30, dur: 60 }, fakeEnv({ 'strava:42': track(600, T0) }));
    expect(result).toEqual({ ok: true, synced: true, saved: false });
    expect(useAppStore.getState().sources[0].offsetSec).toBe(-30);
  });
});

describe('source ids and hints', () => {
  it('never hands out an id twice within one millisecond', () => {
    const a = newSourceId([], 5);
    const b = newSourceId([{ id: a }], 5);
    const c = newSourceId([{ id: a }, { id: b }], 5);
    expect(new Set([a, b, c]).size).toBe(3);
    expect(a).toBe('src_5');
  });

  it.each([
    ['ride.FIT', "The FIT file may be damaged, or from a device we can't read yet."],
    ['GX01.MP4', 'No GoPro GPS data (GPMF) found in this video.'],
    ['log.Csv', "The logger file may be damaged, or a CSV layout we can't read yet (VBOX, RaceBox, RaceChrono, AiM)."],
    ['notes', 'Unsupported file type. Use a video (MP4, MOV, WebM, M4V) or an activity file (GPX, FIT, VBO, CSV).'],
  ])('hint for %s', (name, hint) => {
    expect(parseFailureHint(name)).toBe(hint);
  });

  it('summarises agreeing and disagreeing files', () => {
    expect(parseFailureSummary('a.gpx, b.GPX')).toBe('The GPX may be malformed, or have no track points.');
    expect(parseFailureSummary(['a.gpx', 'b.fit'])).toBe('Open Details to see why each file failed.');
  });
});
