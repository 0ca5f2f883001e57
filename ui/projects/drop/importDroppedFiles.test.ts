import { beforeEach, describe, expect, it } from 'vitest';
import { useAppStore } from '../../app/store';
import { useProjectsHome } from '../projectsHome';
import { EXTRA_VIDEOS, importDroppedFiles } from './importDroppedFiles';

describe('dropped files', () => {
  beforeEach(() => {
    useAppStore.setState({ importError: null, importing: false, sidePanelCollapsed: true, activePanel: 'project' });
    useProjectsHome.setState({ screen: 'home' });
  });

  it('imports the first video and the telemetry in order, reporting the rest in one error', async () => {
    const done: string[] = [];
    const env = {
      importVideo: async (p: string) => void done.push(p),
      importTelemetry: async (p: string) => {
        done.push(p);
        if (p.endsWith('bad.gpx')) useAppStore.setState({ importError: { name: 'bad.gpx', message: 'no track points' } });
      },
    };
    await importDroppedFiles(['/a/one.MP4', '/a/ride.fit', '/a/two.mov', '/a/notes.txt', '/a/bad.gpx'], env);
    expect(done).toEqual(['/a/one.MP4', '/a/ride.fit', '/a/bad.gpx']);
    expect(useProjectsHome.getState().screen).toBe('editor');
    expect(useAppStore.getState()).toMatchObject({ activePanel: 'data', sidePanelCollapsed: false });
    expect(useAppStore.getState().importError).toEqual({
      name: 'bad.gpx, two.mov, notes.txt',
      message: `bad.gpx: no track points\ntwo.mov: ${EXTRA_VIDEOS}\nnotes.txt: Unsupported file type`,
    });
  });

  it('one problem is the import error as it is', async () => {
    await importDroppedFiles(['/a/one.mp4', '/a/two.webm'], { importVideo: async () => undefined, importTelemetry: async () => undefined });
    expect(useAppStore.getState().importError).toEqual({ name: 'two.webm', message: EXTRA_VIDEOS, hint: EXTRA_VIDEOS });
  });
});
