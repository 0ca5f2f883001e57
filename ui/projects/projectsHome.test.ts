import { beforeEach, describe, expect, it, vi } from 'vitest';

const fake = vi.hoisted(() => ({
  lists: [] as { dir: string; resolve: (v: unknown) => void }[],
}));

vi.mock('../app/commands', async (original) => ({
  ...(await original<typeof import('../app/commands')>()),
  listProjects: (dir: string) => new Promise((resolve) => fake.lists.push({ dir, resolve })),
  readTextFile: async (path: string) => JSON.stringify({ project: { name: path }, sources: [] }),
  fileExists: async () => true,
}));

const { changeProjectsDir, refreshProjects, setProjectsDir, useProjectsHome } = await import('./projectsHome');
const { rememberThumbnailWrite } = await import('./thumbnailWrites');
const { useAppStore } = await import('../app/store');

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('the projects list', () => {
  beforeEach(() => {
    fake.lists.length = 0;
    setProjectsDir('/p');
  });

  it('applies only the latest request', async () => {
    const first = refreshProjects();
    await flush();
    const second = refreshProjects();
    await flush();
    fake.lists[1].resolve([{ file: '/p/new.overlay.json', folder: null, thumbnail: null, mtimeMs: 2 }]);
    await second;
    fake.lists[0].resolve([{ file: '/p/old.overlay.json', folder: null, thumbnail: null, mtimeMs: 1 }]);
    await first;
    expect(useProjectsHome.getState().items?.map((i) => i.file)).toEqual(['/p/new.overlay.json']);
  });

  it('waits for a pending thumbnail write before listing', async () => {
    let finish!: () => void;
    rememberThumbnailWrite(new Promise<void>((r) => (finish = r)));
    const done = refreshProjects();
    await flush();
    expect(fake.lists).toHaveLength(0);
    finish();
    await flush();
    expect(fake.lists).toHaveLength(1);
    fake.lists[0].resolve([]);
    await done;
  });

  it('drops a result for a folder changed meanwhile', async () => {
    const done = refreshProjects();
    await flush();
    setProjectsDir('/q');
    fake.lists[0].resolve([{ file: '/p/a.overlay.json', folder: null, thumbnail: null, mtimeMs: 1 }]);
    await done;
    expect(useProjectsHome.getState().items).toBeNull();
  });
});

describe('changing the projects folder', () => {
  const run = async (openPath: string, taken: string[], moved = 3) => {
    setProjectsDir('/old');
    useAppStore.setState({ projectPath: openPath });
    const calls: string[] = [];
    const existing = new Set(taken);
    const env = {
      moveProjects: async (from: string, to: string) => {
        calls.push(`${from}->${to}`);
        existing.add('/new/Ride/Ride.overlay.json');
        existing.add('/new/Ride 2/Ride 2.overlay.json');
        return moved;
      },
      fileExists: async (p: string) => existing.has(p),
    };
    const count = await changeProjectsDir('/new', true, env);
    return { count, calls, path: useAppStore.getState().projectPath, dir: useProjectsHome.getState().dir };
  };

  it('follows the open project when its name was free', async () => {
    expect(await run('/old/Ride/Ride.overlay.json', [])).toEqual({ count: 3, calls: ['/old->/new'], path: '/new/Ride/Ride.overlay.json', dir: '/new' });
  });

  it('drops the path when the move renamed a clash, so no save lands on another project', async () => {
    expect((await run('/old/Ride/Ride.overlay.json', ['/new/Ride'])).path).toBeNull();
  });

  it('matches the old folder by components, not text', async () => {
    expect((await run('/older/Ride/Ride.overlay.json', [])).path).toBe('/older/Ride/Ride.overlay.json');
  });

  it('a failed move keeps the old folder', async () => {
    setProjectsDir('/old');
    const env = { moveProjects: async () => Promise.reject(new Error("Pick a folder that isn't inside the current one, or the other way round.")), fileExists: async () => false };
    await expect(changeProjectsDir('/old/sub', true, env)).rejects.toThrow('inside the current one');
    expect(useProjectsHome.getState().dir).toBe('/old');
  });
});
