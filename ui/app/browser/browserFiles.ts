// Files and folders the user picked in the browser editor, remembered in page
// memory and, where the browser allows, across page loads.
import { browserStore, listBrowserKeys, putBrowserStore } from './browserDb';
import {
  DOWNLOADS_PATH, browserFilePath, browserPathName, directoryFolderOf, isDirectoryPath, newUuid, splitDirectoryPath,
} from './browserPaths';
import type { DialogFilter, DialogOptions } from '../commandTypes';

export type { DialogFilter, DialogOptions };

export interface ScannedBrowserFile {
  path: string;
  size: number;
  mtimeMs: number;
}
interface StoredFileEntry {
  handle?: FileSystemFileHandle;
  file?: File;
}
interface PickerType {
  description: string;
  accept: Record<string, string[]>;
}
interface PickerWindow {
  showOpenFilePicker?: (o: { multiple?: boolean; types?: PickerType[] }) => Promise<FileSystemFileHandle[]>;
  showSaveFilePicker?: (o: { suggestedName?: string; types?: PickerType[] }) => Promise<FileSystemFileHandle>;
  showDirectoryPicker?: (o: { mode: 'read' | 'readwrite' }) => Promise<FileSystemDirectoryHandle>;
}

export const BROWSER_FILE_NOTICE = 'browser-file-notice';
export const LARGE_UNPERSISTED_BYTES = 268_435_456;
export const LARGE_FILE_NOTICE =
  'This large dropped video is available for this tab. Use Choose video to retain a file reference, or select it again after reopening the project.';
export const STORAGE_FULL_NOTICE =
  'Browser storage is full or unavailable. Your imported file works in this tab; select it again after reopening the project.';
const FILE_UNAVAILABLE = 'File unavailable. Select this file again to reconnect it to the project.';
const GRANT_FOLDER_AGAIN = 'Select the output folder again to grant browser access.';
const SELECT_FOLDER_AGAIN = 'Select the output folder again.';
const CHOOSE_OUTPUT_FOLDER = 'Choose a browser output folder again before exporting.';
const FOLDER_WATCH_UNAVAILABLE =
  'Folder watching needs a browser with folder access, such as Chrome or Edge. Select the folder again to reconnect.';

const browserFiles = new Map<string, File>();
const browserFileUrls = new Map<string, string>();
const browserHandles = new Map<string, FileSystemFileHandle>();

const pickers = (): PickerWindow => (typeof window === 'undefined' ? {} : (window as unknown as PickerWindow));
const isNamedError = (e: unknown, name: string) => typeof e === 'object' && e !== null && (e as { name?: unknown }).name === name;
const isAbort = (e: unknown) => isNamedError(e, 'AbortError');
const isNotFound = (e: unknown) => isNamedError(e, 'NotFoundError');

function notify(message: string): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(BROWSER_FILE_NOTICE, { detail: message }));
}

function rememberBrowserFile(path: string, file: File): void {
  const known = browserFiles.get(path);
  const url = browserFileUrls.get(path);
  if (known && url && known.lastModified === file.lastModified && known.size === file.size) return;
  if (url) URL.revokeObjectURL(url);
  browserFiles.set(path, file);
  browserFileUrls.set(path, URL.createObjectURL(file));
}

function forgetBrowserFile(path: string): void {
  const url = browserFileUrls.get(path);
  if (url) URL.revokeObjectURL(url);
  browserFileUrls.delete(path);
  browserFiles.delete(path);
  browserHandles.delete(path);
}

async function sameEntry(a: FileSystemHandle, b: FileSystemHandle): Promise<boolean> {
  try {
    return await a.isSameEntry(b);
  } catch {
    return false;
  }
}

export async function registerBrowserFile(file: File, handle?: FileSystemFileHandle | null, path?: string | null): Promise<string> {
  let target = path ?? null;
  if (!target && handle) {
    for (const [known, h] of browserHandles) {
      if (await sameEntry(h, handle)) {
        target = known;
        break;
      }
    }
  }
  target ??= browserFilePath(`/browser/${newUuid()}`, file.name);
  rememberBrowserFile(target, file);
  if (handle) browserHandles.set(target, handle);
  if (!handle && file.size > LARGE_UNPERSISTED_BYTES) {
    notify(LARGE_FILE_NOTICE);
    return target;
  }
  try {
    await putBrowserStore(`file:${target}`, handle ? { handle } : { file });
  } catch {
    notify(STORAGE_FULL_NOTICE);
  }
  return target;
}

async function folderHandle(folder: string, missing: string): Promise<FileSystemDirectoryHandle> {
  const dir = await browserStore<FileSystemDirectoryHandle>(`dir:${folder}`);
  if (!dir) throw new Error(missing);
  return dir;
}

export async function directoryFileHandle(path: string, create: boolean): Promise<FileSystemFileHandle> {
  let dir = await folderHandle(directoryFolderOf(path), GRANT_FOLDER_AGAIN);
  const { segments } = splitDirectoryPath(path);
  for (const name of segments.slice(0, -1)) dir = await dir.getDirectoryHandle(name, { create });
  return dir.getFileHandle(segments[segments.length - 1], { create });
}

async function storedEntry(path: string): Promise<StoredFileEntry | undefined> {
  return browserStore<StoredFileEntry>(`file:${path}`);
}

async function browserFileHandle(path: string, create: boolean): Promise<FileSystemFileHandle | undefined> {
  const remembered = browserHandles.get(path);
  if (remembered) return remembered;
  const stored = await storedEntry(path);
  if (stored?.handle) return stored.handle;
  if (!isDirectoryPath(path)) return undefined;
  try {
    return await directoryFileHandle(path, create);
  } catch (error) {
    if (!create && isNotFound(error)) return undefined;
    throw error;
  }
}

export async function getBrowserFile(path: string): Promise<File> {
  let handle = browserHandles.get(path);
  if (!handle) {
    const remembered = browserFiles.get(path);
    if (remembered) return remembered;
    const stored = await storedEntry(path);
    if (stored?.handle) handle = stored.handle;
    else if (stored?.file) {
      rememberBrowserFile(path, stored.file);
      return stored.file;
    }
  }
  if (!handle && isDirectoryPath(path)) {
    try {
      handle = await directoryFileHandle(path, false);
    } catch (error) {
      if (!isNotFound(error)) throw error;
    }
  }
  if (!handle) throw new Error(FILE_UNAVAILABLE);
  browserHandles.set(path, handle);
  const file = await handle.getFile();
  rememberBrowserFile(path, file);
  return file;
}

export function browserFileUrl(path: string): string {
  return browserFileUrls.get(path) ?? path;
}

function pickerTypes(filters: DialogFilter[] | undefined): PickerType[] {
  return (filters ?? [])
    .filter((f) => !f.extensions.includes('*'))
    .map((f) => ({ description: f.name, accept: { 'application/octet-stream': f.extensions.map((e) => `.${e}`) } }));
}

function inputPick(options: DialogOptions): Promise<File[] | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.style.display = 'none';
    input.multiple = Boolean(options.multiple);
    input.accept = pickerTypes(options.filters)
      .flatMap((t) => Object.values(t.accept).flat())
      .join(',');
    input.addEventListener('change', () => {
      const files = Array.from(input.files ?? []);
      input.remove();
      resolve(files.length ? files : null);
    });
    input.addEventListener('cancel', () => {
      input.remove();
      resolve(null);
    });
    document.body.appendChild(input);
    input.click();
  });
}

export async function browserOpen(options: DialogOptions = {}): Promise<string | string[] | null> {
  if (options.directory) return pickBrowserDirectory();
  const pick = pickers().showOpenFilePicker;
  let paths: string[];
  if (pick) {
    let handles: FileSystemFileHandle[];
    try {
      handles = await pick({ multiple: Boolean(options.multiple), types: pickerTypes(options.filters) });
    } catch (error) {
      if (isAbort(error)) return null;
      throw error;
    }
    paths = [];
    for (const handle of handles) paths.push(await registerBrowserFile(await handle.getFile(), handle));
  } else {
    const files = await inputPick(options);
    if (!files) return null;
    paths = [];
    for (const file of files) paths.push(await registerBrowserFile(file));
  }
  if (options.multiple) return paths;
  return paths[0] ?? null;
}

export async function browserSave(options: DialogOptions = {}): Promise<string | null> {
  const name = options.defaultPath ? browserPathName(options.defaultPath) : 'project.overlay.json';
  const pick = pickers().showSaveFilePicker;
  if (!pick) return browserFilePath(DOWNLOADS_PATH, name);
  let handle: FileSystemFileHandle;
  try {
    handle = await pick({ suggestedName: name, types: pickerTypes(options.filters) });
  } catch (error) {
    if (isAbort(error)) return null;
    throw error;
  }
  const path = browserFilePath(`/save/${newUuid()}`, handle.name);
  browserHandles.set(path, handle);
  await putBrowserStore(`file:${path}`, { handle });
  return path;
}

export async function pickBrowserDirectory(): Promise<string | null> {
  const pick = pickers().showDirectoryPicker;
  if (!pick) return DOWNLOADS_PATH;
  let handle: FileSystemDirectoryHandle;
  try {
    handle = await pick({ mode: 'readwrite' });
  } catch (error) {
    if (isAbort(error)) return null;
    throw error;
  }
  for (const key of await listBrowserKeys('dir:/directory/')) {
    const known = await browserStore<FileSystemDirectoryHandle>(key);
    if (known && (await sameEntry(known, handle))) {
      await putBrowserStore(key, handle);
      return key.slice('dir:'.length);
    }
  }
  const path = `/directory/${newUuid()}`;
  await putBrowserStore(`dir:${path}`, handle);
  return path;
}

async function quietHandle(path: string): Promise<FileSystemFileHandle | undefined> {
  try {
    return await browserFileHandle(path, false);
  } catch {
    return undefined;
  }
}

export async function browserFilesAreSame(a: string, b: string): Promise<boolean> {
  if (a === b) return true;
  const [ha, hb] = await Promise.all([quietHandle(a), quietHandle(b)]);
  if (ha && hb) return sameEntry(ha, hb);
  if (hb) {
    const file = browserFiles.get(a) ?? (await storedEntry(a).catch(() => undefined))?.file;
    return file !== undefined && file.name === hb.name;
  }
  return false;
}

export async function getBrowserWritable(path: string): Promise<FileSystemWritableFileStream | null> {
  const handle = await browserFileHandle(path, true);
  if (handle) return handle.createWritable();
  const parts = path.split('/');
  if (parts.length === 3 && `/${parts[1]}` === DOWNLOADS_PATH && parts[2] !== '') return null;
  if (path.startsWith('/browser/') && (browserFiles.has(path) || (await storedEntry(path))?.file)) return null;
  throw new Error(CHOOSE_OUTPUT_FOLDER);
}

export function downloadBrowserBlob(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

export async function writeBrowserBlob(path: string, blob: Blob): Promise<void> {
  const writable = await getBrowserWritable(path);
  if (writable) {
    try {
      await writable.write(blob);
      await writable.close();
    } catch (error) {
      await writable.abort().catch(() => undefined);
      throw error;
    }
    return;
  }
  const name = browserPathName(path);
  downloadBrowserBlob(name, blob);
  if (blob.type.includes('json') || name.endsWith('.json')) {
    const file = new File([blob], name, { type: blob.type, lastModified: Date.now() });
    rememberBrowserFile(path, file);
    await putBrowserStore(`file:${path}`, { file });
  }
}

export async function removeBrowserFile(path: string): Promise<void> {
  if (isDirectoryPath(path)) {
    let dir = await folderHandle(directoryFolderOf(path), SELECT_FOLDER_AGAIN);
    const { segments } = splitDirectoryPath(path);
    try {
      for (const name of segments.slice(0, -1)) dir = await dir.getDirectoryHandle(name);
      await dir.removeEntry(segments[segments.length - 1]);
    } catch (error) {
      if (!isNotFound(error)) throw error;
    }
  }
  forgetBrowserFile(path);
  await putBrowserStore(`file:${path}`, undefined);
}

export async function browserFileExists(path: string): Promise<boolean> {
  try {
    await getBrowserFile(path);
    return true;
  } catch {
    return false;
  }
}

export async function scanBrowserDirectory(folder: string): Promise<ScannedBrowserFile[]> {
  const dir = await browserStore<FileSystemDirectoryHandle>(`dir:${folder}`);
  if (!dir) throw new Error(FOLDER_WATCH_UNAVAILABLE);
  const found: ScannedBrowserFile[] = [];
  const entries = (dir as unknown as { values(): AsyncIterable<FileSystemHandle> }).values();
  for await (const entry of entries) {
    if (entry.kind !== 'file') continue;
    const handle = entry as FileSystemFileHandle;
    const file = await handle.getFile();
    const path = browserFilePath(folder, handle.name);
    await registerBrowserFile(file, handle, path);
    found.push({ path, size: file.size, mtimeMs: file.lastModified });
  }
  return found;
}

// Page memory is per tab; tests start each case from a fresh page.
export function resetBrowserFileMemory(): void {
  for (const path of [...browserFiles.keys(), ...browserHandles.keys()]) forgetBrowserFile(path);
}
