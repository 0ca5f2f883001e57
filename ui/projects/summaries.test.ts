import { describe, expect, it } from 'vitest';
import type { ProjectEntry } from '../app/commandTypes';
import { type SummaryEnv, listProjectSummaries } from './summaries';

const entry = (file: string, mtimeMs: number, folder: string | null = null): ProjectEntry => ({ file, folder, thumbnail: null, mtimeMs });

function envOf(files: Record<string, string>, entries: ProjectEntry[], present: string[] = []): SummaryEnv {
  return {
    listProjects: async () => entries,
    readTextFile: async (p) => {
      if (!(p in files)) throw new Error('No such file or directory');
      return files[p];
    },
    fileExists: async (p) => {
      if (p === '/broken-check.mp4') throw new Error('denied');
      return present.includes(p);
    },
  };
}

const project = (extra: object = {}, top: object = {}) =>
  JSON.stringify({ project: { name: 'Ride', resolution: { width: 3840, height: 2160 }, fps: 60, ...extra }, sources: [], ...top });

describe('project summaries', () => {
  it('lists newest first and leaves out what cannot be read', async () => {
    const env = envOf({
      '/p/a.overlay.json': project({ name: 'A' }),
      '/p/b.overlay.json': project({ name: 'B' }),
      '/p/bad.overlay.json': '{ nope',
      '/p/array.overlay.json': '[]',
      '/p/nosources.overlay.json': JSON.stringify({ project: {} }),
    }, [entry('/p/a.overlay.json', 1), entry('/p/b.overlay.json', 3), entry('/p/bad.overlay.json', 9),
      entry('/p/array.overlay.json', 9), entry('/p/nosources.overlay.json', 9), entry('/p/gone.overlay.json', 9)]);
    expect((await listProjectSummaries('/p', env)).map((s) => s.name)).toEqual(['B', 'A']);
  });

  it('a folder that cannot be listed is empty', async () => {
    const env = envOf({}, []);
    env.listProjects = async () => {
      throw new Error('No such file or directory');
    };
    expect(await listProjectSummaries('/nowhere', env)).toEqual([]);
  });

  it('reads the details the home shows', async () => {
    const files = {
      '/p/Hill/Untitled project.overlay.json': project(
        { name: 'Untitled project', unitSystem: 'imperial', videoPath: '/v/gone.mp4' },
        { duration: 75.4, meta: { distance: 16093.44, activity: 'cyclist' }, sources: [{ filePath: 'strava:1' }, { filePath: '/t/ride.gpx' }, { filePath: '' }, 7] },
      ),
      '/p/plain.overlay.json': JSON.stringify({ project: { resolution: { width: -1 }, fps: 'x', videoPath: '/broken-check.mp4' }, sources: [{ filePath: '/t/log.vbox' }], duration: -2, meta: { distance: 5000 } }),
      '/p/none.overlay.json': project({}, { meta: {} }),
    };
    const env = envOf(files, [entry('/p/Hill/Untitled project.overlay.json', 3, '/p/Hill'), entry('/p/plain.overlay.json', 2), entry('/p/none.overlay.json', 1)]);
    const [hill, plain, none] = await listProjectSummaries('/p', env);
    expect(hill).toMatchObject({
      name: 'Hill', duration: 75.4, strava: true, ext: 'GPX', meta: '10.0 mi · Cycling', video: '/v/gone.mp4', videoMissing: true,
      output: '3840 × 2160 · 60 fps', hasActivity: true,
    });
    expect(plain).toMatchObject({ name: 'plain', duration: 0, strava: false, ext: 'VBOX', meta: '5.0 km', videoMissing: false, output: '1920 × 1080 · 30 fps' });
    expect(none).toMatchObject({ meta: '3840 × 2160 · 60 fps', hasActivity: false, ext: null, video: null });
  });
});
