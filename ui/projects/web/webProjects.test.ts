// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../app/store';
import { putBrowserStore } from '../../app/browser/browserDb';
import { listWebProjects, webProjectKey } from './webProjectStore';

const saves = vi.hoisted(() => ({ count: 0 }));
vi.mock('./webProjectStore', async (original) => {
  const real = await original<typeof import('./webProjectStore')>();
  return {
    ...real,
    saveWebProject: (...args: Parameters<typeof real.saveWebProject>) => {
      saves.count++;
      return real.saveWebProject(...args);
    },
  };
});
import { AUTOSAVE_MS, MSG, flushWebSaves, runWebExclusive, startWebProjects, useWebProjects, webController } from './webProjects';
import { setWebUser } from './webSession';

const until = async (check: () => boolean) => {
  for (let i = 0; i < 200 && !check(); i++) await new Promise((r) => setTimeout(r, 10));
  expect(check()).toBe(true);
};
const idle = () => until(() => !useWebProjects.getState().busy);

let stop: () => void;
beforeAll(async () => {
  setWebUser('ann');
  location.hash = '';
  stop = startWebProjects();
  await idle();
});
afterAll(() => stop());

describe('the browser editor\'s projects', () => {
  it('starts on the list and a new project opens under its own fragment', async () => {
    expect(location.hash).toBe('#projects');
    expect(useWebProjects.getState().list).toEqual([]);
    webController.newProject();
    await until(() => !!useWebProjects.getState().open);
    await idle();
    expect(location.hash).toBe(`#project=${useWebProjects.getState().open!.id}`);
  });

  it('saves once per pause of editing, not once per change', async () => {
    const open = useWebProjects.getState().open!;
    saves.count = 0;
    for (let i = 0; i < 5; i++) {
      useAppStore.getState().setProject({ name: `Ride ${i}` });
      await new Promise((r) => setTimeout(r, 50));
    }
    expect(useAppStore.getState().dirty).toBe(true);
    await new Promise((r) => setTimeout(r, AUTOSAVE_MS + 300));
    await until(() => !useAppStore.getState().dirty);
    const [stored] = await listWebProjects('ann');
    expect(stored).toMatchObject({ id: open.id, file: { project: { name: 'Ride 4' } } });
    expect(saves.count).toBe(1);
  });

  it('an unknown project in the fragment keeps the open project and puts the fragment back', async () => {
    const open = useWebProjects.getState().open!;
    location.hash = '#project=missing';
    window.dispatchEvent(new HashChangeEvent('hashchange'));
    await until(() => useWebProjects.getState().error === MSG.gone);
    await idle();
    expect(useWebProjects.getState().open).toEqual(open);
    expect(location.hash).toBe(`#project=${open.id}`);
  });

  it('importing a file that is not a project leaves the open project intact', async () => {
    const open = useWebProjects.getState().open!;
    const name = useAppStore.getState().project.name;
    await runWebExclusive(async () => {
      const { applyProjectFile } = await import('../../editor/project/projectFile');
      await applyProjectFile('{"hello": 1}', null, () => undefined);
    });
    expect(useWebProjects.getState().error).toMatch(/not a Tessaloom project file/);
    expect(useWebProjects.getState().open).toEqual(open);
    expect(useAppStore.getState().project.name).toBe(name);
  });

  it('a change of user closes the project and shows only that user\'s list', async () => {
    const file = { schemaVersion: 1, project: { ...useAppStore.getState().project, name: 'Bob\'s' }, gauges: [], sources: [], activeProfileId: null, duration: 0 };
    await putBrowserStore(webProjectKey('bob', 'b1'), { id: 'b1', accountId: 'bob', updatedAt: 1, file });
    setWebUser('bob');
    await until(() => useWebProjects.getState().open === null && (useWebProjects.getState().list?.length ?? 0) === 1);
    expect(useWebProjects.getState().list?.map((p) => p.name)).toEqual(['Bob\'s']);
  });

  it('a flush that cannot settle says so', async () => {
    const original = useAppStore.getState().markSaved;
    useWebProjects.setState({ open: { id: 'x', owner: 'bob' } });
    useAppStore.setState({ dirty: true, markSaved: () => undefined });
    await expect(flushWebSaves()).rejects.toThrow(MSG.stillChanging);
    useAppStore.setState({ markSaved: original, dirty: false });
    useWebProjects.setState({ open: null });
  });
});
