// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { type Gauge, type Source, newProjectSettings, useAppStore } from '../../app/store';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { Track } from '../../telemetry/track';
import { applyProjectFile, parseProjectFile, snapshotProject } from './projectFile';
import { forgetLoadedFontsForTests, loadFontFile, usedFontPaths } from './fonts';
import { defaultGuides, parseProjectSettings, snapFrameRate } from './projectSettings';

const track = (dur = 60, start = 1_700_000_000): Track =>
  makeTrack(series(dur + 1, 1, (i) => ({ speed: i, distance: i * 5 })), { startUnix: start });

const fileText = (extra: Record<string, unknown> = {}) => JSON.stringify({
  schemaVersion: 1, project: { name: 'Ride', resolution: { width: 1280, height: 720 }, fps: 25 },
  gauges: [], sources: [], activeProfileId: null, duration: 42, ...extra,
});

const env = (parse: (path: string) => Promise<Track>) => ({ parse, registerBrowserVideo: async () => null });

beforeEach(() => {
  useAppStore.getState().resetProject();
  forgetLoadedFontsForTests();
});

describe('project settings from a file', () => {
  it.each([
    [{ resolution: { width: 1920, height: 10 } }, { resolution: { width: 1920, height: 1080 } }],
    [{ resolution: { width: 1280.5, height: 720 } }, { resolution: { width: 1920, height: 1080 } }],
    [{ fps: 0 }, { fps: 30 }],
    [{ fps: 29.97 }, { fps: 29.97 }],
    [{ fps: 241 }, { fps: 30 }],
    [{ unitSystem: 'nautical' }, { unitSystem: 'metric' }],
    [{ videoPath: '' }, { videoPath: undefined }],
    [{ inPoint: -1, outPoint: 4 }, { inPoint: undefined, outPoint: 4 }],
    [{ guides: { x: [0.5, 2, 'a'], y: 'no' } }, { guides: { x: [0.5], y: [] } }],
    [{ fontPaths: ['/a.ttf', 3] }, { fontPaths: ['/a.ttf'] }],
    [{ look: { accent: '#123456', shadows: 'yes', extra: 1 } }, { look: { ...newProjectSettings().look, accent: '#123456' } }],
  ])('reads %j', (given, expected) => {
    const read = parseProjectSettings({ name: 'x', ...given }) as unknown as Record<string, unknown>;
    expect(Object.fromEntries(Object.keys(expected).map((k) => [k, read[k]]))).toEqual(expected);
  });

  it('refuses what is not an object', () => {
    expect(() => parseProjectSettings([])).toThrow('not a Tessaloom project file');
  });

  it('gives portrait frames their safe-zone guides and snaps probed rates', () => {
    expect(defaultGuides(1080, 1920)).toEqual({ x: [0.88], y: [0.14, 0.8] });
    expect(defaultGuides(1920, 1080)).toEqual({ x: [], y: [] });
    expect([59.9, 29.5, 30, 23.98, 0].map(snapFrameRate)).toEqual([59.94, null, 30, 23.976, null]);
  });
});

describe('opening a project file', () => {
  it.each([
    ['{', /JSON|Unexpected|Expected/],
    ['[]', /^not a Tessaloom project file$/],
    [JSON.stringify({ gauges: [], sources: [] }), /^not a Tessaloom project file$/],
    [JSON.stringify({ schemaVersion: 1, gauges: {}, sources: [] }), /^not a Tessaloom project file$/],
    [JSON.stringify({ schemaVersion: 2, gauges: [], sources: [], project: {} }),
      /^project was saved by a newer Tessaloom \(schema 2\); update the app$/],
    [JSON.stringify({ schemaVersion: 1, gauges: [], sources: [], project: 'x' }), /^not a Tessaloom project file$/],
  ])('refuses %s and leaves the open project and its generation alone', async (text, message) => {
    useAppStore.getState().setProject({ name: 'Open one' });
    const before = useAppStore.getState();
    await expect(applyProjectFile(text, '/p.overlay.json', () => undefined, env(async () => track()))).rejects.toThrow(message);
    const after = useAppStore.getState();
    expect(after.projectGen).toBe(before.projectGen);
    expect(after.project.name).toBe('Open one');
    expect(after.dirty).toBe(true);
  });

  it('repairs sources and gauges and warns once per file it cannot reload', async () => {
    const warnings: string[] = [];
    const text = fileText({
      gauges: [{ id: 'g1', kind: 'speed' }, { id: 'g1', kind: 'hr' }, { kind: 'nope' }],
      sources: [
        { id: 's', filePath: '/a.fit', offsetSec: -3, stretch: 0 },
        { id: 's', filePath: '/gone.gpx', offsetSec: 'x', stretch: 2 },
        { id: 'x', filePath: '' },
        { id: 'y', filePath: 'strava:9' },
        'junk',
      ],
      project: { inPoint: 5, outPoint: 3 },
    });
    const skipped = await applyProjectFile(text, '/p.overlay.json', (m) => warnings.push(m), env(async (path) => {
      if (path === '/a.fit') return track();
      if (path === 'strava:9') throw new Error('  offline  ');
      throw new Error('No such file or directory (os error 2)');
    }));
    const s = useAppStore.getState();
    expect(skipped).toBe(1);
    expect(s.gauges.map((g) => g.id)[0]).toBe('g1');
    expect(new Set(s.gauges.map((g) => g.id)).size).toBe(2);
    expect(s.sources.map((x) => [x.offsetSec, x.stretch, !!x.missing])).toEqual([[-3, 1, false], [0, 2, true], [0, 1, true]]);
    expect(new Set(s.sources.map((x) => x.id)).size).toBe(3);
    expect(s.sources[1].track).toMatchObject({ name: 'gone.gpx', duration: 0, samples: [] });
    expect(warnings).toEqual(["Couldn't reload telemetry: gone.gpx", "Couldn't reload the Strava activity. offline"]);
    expect(s.project.inPoint).toBe(5);
    expect(s.project.outPoint).toBeUndefined();
    expect(s).toMatchObject({ dirty: false, projectPath: '/p.overlay.json', duration: 42, canUndo: false });
    expect(s.exportSettings).toMatchObject({ width: 1920, height: 1080, fps: 30, inSec: 0, outSec: 0 });
  });

  it('lets the later of two overlapping loads win', async () => {
    let release!: () => void;
    const slow = new Promise<void>((r) => { release = r; });
    const first = applyProjectFile(fileText({ project: { name: 'First' }, sources: [{ id: 'a', filePath: '/a.fit' }] }),
      '/1.overlay.json', () => undefined, env(async () => { await slow; return track(); }));
    const second = applyProjectFile(fileText({ project: { name: 'Second' } }), '/2.overlay.json', () => undefined,
      env(async () => track()));
    expect(await second).toBe(0);
    release();
    expect(await first).toBeNull();
    expect(useAppStore.getState()).toMatchObject({ project: { name: 'Second' }, projectPath: '/2.overlay.json', sources: [] });
  });

  it('round-trips a project through a file', async () => {
    const s = useAppStore.getState();
    s.setProject({ name: 'Loop', fps: 50, inPoint: 1, outPoint: 9, videoPath: '/v.mp4', guides: { x: [0.25], y: [] } });
    const source: Source = { id: 'src_1', filePath: '/a.fit', track: track(), offsetSec: 2.5, stretch: 1.5,
      gate: { a: { lat: 1, lon: 2 }, b: { lat: 3, lon: 4 } } };
    useAppStore.setState({ sources: [source], duration: 120, activeProfileId: 'p1' });
    const snap = snapshotProject();
    expect(Object.keys(snap)).toEqual(['schemaVersion', 'project', 'gauges', 'sources', 'activeProfileId', 'duration', 'meta']);
    expect(snap.sources[0]).toEqual({ id: 'src_1', filePath: '/a.fit', offsetSec: 2.5, stretch: 1.5, gate: source.gate });
    expect(snap.meta).toEqual({ distance: 300, activity: expect.any(String) });
    const text = JSON.stringify(snap, null, 2);
    useAppStore.getState().resetProject();
    await applyProjectFile(text, '/loop.overlay.json', () => undefined, env(async () => track()));
    const back = snapshotProject();
    expect(back).toEqual(snap);
    expect(parseProjectFile(text).sources[0].gate).toEqual(source.gate);
  });

  it('has no meta without a source with samples', () => {
    expect(snapshotProject()).not.toHaveProperty('meta');
  });
});

describe('custom fonts', () => {
  const backend = (bytes: Record<string, string>) => ({
    read: async (path: string) => new TextEncoder().encode(bytes[path]).buffer as ArrayBuffer,
    register: async () => undefined,
  });

  it('names families by file and gives a different file of the same name its own family', async () => {
    const files = backend({ '/a/Race.TTF': 'one', '/b/Race.ttf': 'two', '/c/Race.ttf': 'one', '/d/Odd.': 'x' });
    expect(await loadFontFile('/a/Race.TTF', files)).toBe('Race');
    expect(await loadFontFile('/b/Race.ttf', files)).toBe('Race 2');
    expect(await loadFontFile('/c/Race.ttf', files)).toBe('Race');
    expect(await loadFontFile('/d/Odd.', files)).toBe('Odd');
    expect(usedFontPaths({ style: { font: 'Race 2' } })).toEqual(['/b/Race.ttf']);
  });

  it('writes the path of a font a gauge uses into the file', async () => {
    await loadFontFile('/f/Mono.otf', backend({ '/f/Mono.otf': 'm' }));
    useAppStore.setState({ gauges: [{ id: 'g', kind: 'text', title: '', showTitle: false, visible: true, variant: 'x',
      layout: { x: 0, y: 0, w: 1, h: 1, z: 0, locked: false }, style: { valueFont: 'Mono' }, value: { field: 'speed' } }] as unknown as Gauge[] });
    expect(snapshotProject().project.fontPaths).toEqual(['/f/Mono.otf']);
  });
});
