// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { browserStore, listBrowserKeys, listBrowserStore, putBrowserStore } from './browserDb';
import {
  BROWSER_FILE_NOTICE, LARGE_FILE_NOTICE, browserFileExists, browserFilesAreSame, browserOpen, browserSave,
  getBrowserFile, getBrowserWritable, pickBrowserDirectory, registerBrowserFile, removeBrowserFile,
  resetBrowserFileMemory, scanBrowserDirectory, writeBrowserBlob,
} from './browserFiles';
import { browserFilePath, browserPathName } from './browserPaths';
import { FakeDirectoryHandle, FakeFileHandle, keepHandlesInClones } from './fakeFileSystem';

type PickerGlobals = Record<'showOpenFilePicker' | 'showSaveFilePicker' | 'showDirectoryPicker', unknown>;
const win = window as unknown as PickerGlobals;

beforeAll(() => keepHandlesInClones());
afterEach(() => {
  delete win.showOpenFilePicker;
  delete win.showSaveFilePicker;
  delete win.showDirectoryPicker;
  resetBrowserFileMemory();
});

function notices(): string[] {
  const seen: string[] = [];
  window.addEventListener(BROWSER_FILE_NOTICE, (e) => seen.push((e as CustomEvent<string>).detail));
  return seen;
}

describe('key-value store', () => {
  it('stores, lists by prefix and deletes', async () => {
    await putBrowserStore('gauge:a', { id: 'a' });
    await putBrowserStore('gauge:b', { id: 'b' });
    await putBrowserStore('gaugeX', { id: 'x' });
    await putBrowserStore('profile:p', { id: 'p' });
    expect(await listBrowserStore('gauge:')).toEqual([{ id: 'a' }, { id: 'b' }]);
    expect(await listBrowserKeys('gauge:')).toEqual(['gauge:a', 'gauge:b']);
    await putBrowserStore('gauge:a', undefined);
    expect(await browserStore('gauge:a')).toBeUndefined();
    expect(await browserStore('profile:p')).toEqual({ id: 'p' });
  });
});

describe('pseudo paths', () => {
  it.each([
    ['/browser/u/my%20clip.mp4', 'my clip.mp4'],
    ['/browser/u/bad%E0%A4%A', 'bad%E0%A4%A'],
    ['C:\\videos\\a%20b.mp4', 'a%20b.mp4'],
    ['/downloads/', 'export'],
  ])('%s is named %s', (path, name) => {
    expect(browserPathName(path)).toBe(name);
  });
  it('joins a folder and a name', () => {
    expect(browserFilePath('/directory/u//', 'a#b.json')).toBe('/directory/u/a%23b.json');
  });
});

describe('registered files', () => {
  it('keeps a small dropped file across a reload', async () => {
    const path = await registerBrowserFile(new File(['hello'], 'ride.gpx'));
    expect(path).toMatch(/^\/browser\/[0-9a-f-]{36}\/ride\.gpx$/);
    resetBrowserFileMemory();
    expect(await (await getBrowserFile(path)).text()).toBe('hello');
  });

  it('does not persist a large dropped video and says so', async () => {
    const seen = notices();
    const big = new File(['x'], 'big.mp4');
    Object.defineProperty(big, 'size', { value: 300_000_000 });
    const path = await registerBrowserFile(big);
    expect(await getBrowserFile(path)).toBe(big);
    expect(seen).toContain(LARGE_FILE_NOTICE);
    resetBrowserFileMemory();
    await expect(getBrowserFile(path)).rejects.toThrow('File unavailable. Select this file again to reconnect it to the project.');
    expect(await browserFileExists(path)).toBe(false);
  });

  it('gives the same path to a file picked twice', async () => {
    const handle = new FakeFileHandle('a.fit', new File(['fit'], 'a.fit'));
    win.showOpenFilePicker = async () => [handle];
    const first = await browserOpen({ filters: [{ name: 'Telemetry', extensions: ['fit'] }] });
    const second = await browserOpen({ multiple: true });
    expect(second).toEqual([first]);
    expect(await browserFilesAreSame(first as string, 'other')).toBe(false);
  });

  it('answers null when a picker is cancelled', async () => {
    win.showOpenFilePicker = async () => {
      throw new DOMException('cancel', 'AbortError');
    };
    expect(await browserOpen({})).toBeNull();
    win.showOpenFilePicker = async () => {
      throw new DOMException('nope', 'SecurityError');
    };
    await expect(browserOpen({})).rejects.toThrow('nope');
  });
});

describe('picked folders', () => {
  it('gives the same path to a folder picked twice and stores the fresh handle', async () => {
    const first = new FakeDirectoryHandle('out');
    const again = new FakeDirectoryHandle('out');
    again.id = first.id;
    win.showDirectoryPicker = async () => first;
    const path = await pickBrowserDirectory();
    win.showDirectoryPicker = async () => again;
    expect(await pickBrowserDirectory()).toBe(path);
    expect(await browserStore(`dir:${path}`)).toBe(again);
  });

  it('refuses segments that leave the folder before touching it', async () => {
    const dir = new FakeDirectoryHandle('out');
    win.showDirectoryPicker = async () => dir;
    const folder = (await pickBrowserDirectory()) as string;
    for (const bad of ['/..', '/a/%2E%2E/b', '/a%2Fb', '', '/a//b', '/%00']) {
      await expect(getBrowserWritable(folder + bad)).rejects.toThrow('Invalid browser output path.');
      await expect(removeBrowserFile(folder + bad)).rejects.toThrow('Invalid browser output path.');
    }
    expect(dir.touched).toBe(0);
  });

  it('writes, reads, scans and removes files inside a folder', async () => {
    const dir = new FakeDirectoryHandle('out');
    dir.addFile('clip.mp4', 'video', 5000);
    win.showDirectoryPicker = async () => dir;
    const folder = (await pickBrowserDirectory()) as string;
    const target = browserFilePath(browserFilePath(folder, 'renders'), 'frame 1.png');
    await writeBrowserBlob(target, new Blob(['png']));
    resetBrowserFileMemory();
    expect(await (await getBrowserFile(target)).text()).toBe('png');
    expect(await scanBrowserDirectory(folder)).toEqual([
      { path: browserFilePath(folder, 'clip.mp4'), size: 5, mtimeMs: 5000 },
    ]);
    const clip = browserFilePath(folder, 'clip.mp4');
    await removeBrowserFile(clip);
    await removeBrowserFile(clip);
    expect(await browserStore(`file:${clip}`)).toBeUndefined();
    expect(await browserFileExists(clip)).toBe(false);
    await expect(scanBrowserDirectory('/directory/none')).rejects.toThrow(/^Folder watching needs a browser/);
    await expect(removeBrowserFile('/directory/none/a')).rejects.toThrow('Select the output folder again.');
    await expect(getBrowserWritable('/directory/none/a')).rejects.toThrow(
      'Select the output folder again to grant browser access.',
    );
  });
});

describe('saving without pickers', () => {
  it('falls back to downloads and keeps JSON readable', async () => {
    expect(await pickBrowserDirectory()).toBe('/downloads');
    expect(await browserSave({})).toBe('/downloads/project.overlay.json');
    const path = (await browserSave({ defaultPath: '/browser/u/My%20ride.overlay.json' })) as string;
    expect(path).toBe('/downloads/My%20ride.overlay.json');
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    await writeBrowserBlob(path, new Blob(['{"a":1}'], { type: 'application/json' }));
    expect(click).toHaveBeenCalledTimes(1);
    resetBrowserFileMemory();
    expect(await (await getBrowserFile(path)).text()).toBe('{"a":1}');
    await expect(getBrowserWritable('/save/x/y/z')).rejects.toThrow('Choose a browser output folder again before exporting.');
    click.mockRestore();
  });

  it('writes through the save picker handle', async () => {
    const handle = new FakeFileHandle('p.overlay.json', new File([], 'p.overlay.json'));
    win.showSaveFilePicker = async () => handle;
    const path = (await browserSave({ defaultPath: 'p.overlay.json' })) as string;
    expect(path).toMatch(/^\/save\/[0-9a-f-]{36}\/p\.overlay\.json$/);
    await writeBrowserBlob(path, new Blob(['{}']));
    resetBrowserFileMemory();
    expect(await (await getBrowserFile(path)).text()).toBe('{}');
  });
});
