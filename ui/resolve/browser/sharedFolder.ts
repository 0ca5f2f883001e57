// The local folder the user shares with Resolve: its path and handle come from
// the browser store, where connecting the folder left them.
import { browserStore } from '../../app/browser/browserDb';
import { RESOLVE_FOLDER_KEY } from '../bridgeScript';

export interface SharedFolder {
  path: string;
  handle: FileSystemDirectoryHandle;
}

export const NO_SHARED_FOLDER = 'Choose a shared folder to connect DaVinci Resolve.';

export async function connectedFolder(): Promise<SharedFolder | null> {
  const path = await browserStore<string>(RESOLVE_FOLDER_KEY);
  if (typeof path !== 'string' || path === '') return null;
  const handle = await browserStore<FileSystemDirectoryHandle>(`dir:${path}`);
  return handle ? { path, handle } : null;
}

export async function sharedResolveFolder(): Promise<SharedFolder> {
  const folder = await connectedFolder();
  if (!folder) throw new Error(NO_SHARED_FOLDER);
  return folder;
}

const isNotFound = (e: unknown) => typeof e === 'object' && e !== null && (e as { name?: unknown }).name === 'NotFoundError';

export async function readFolderText(folder: FileSystemDirectoryHandle, name: string): Promise<string> {
  let file: File;
  try {
    file = await (await folder.getFileHandle(name)).getFile();
  } catch (error) {
    if (isNotFound(error)) return '';
    throw error;
  }
  return file.text();
}
