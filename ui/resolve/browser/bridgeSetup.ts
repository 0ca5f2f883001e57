// Connecting the shared folder and reading what the bridge left in it.
import { browserStore, putBrowserStore } from '../../app/browser/browserDb';
import { pickBrowserDirectory } from '../../app/browser/browserFiles';
import { BRIDGE_VERSION, BROWSER_BRIDGE_FILE, BROWSER_BRIDGE_SCRIPT, LAYERS_FOLDER, RESOLVE_FOLDER_KEY } from '../bridgeScript';
import type { BridgeInstallState, ResolveStatus } from '../types';
import { parseHeartbeat } from './keyValues';
import { connectedFolder, readFolderText, sharedResolveFolder } from './sharedFolder';

export const NEEDS_FOLDER_ACCESS = 'Connecting Resolve needs folder access. Open Tessaloom in Chrome or Edge on this computer.';
export const NEEDS_LOCAL_FOLDER = 'Resolve needs a shared local folder.';

export async function browserResolveStatus(): Promise<ResolveStatus> {
  const folder = await connectedFolder();
  const text = folder ? await readFolderText(folder.handle, 'heartbeat.txt') : '';
  return parseHeartbeat(text, Date.now() / 1000);
}

export async function browserBridgeState(): Promise<BridgeInstallState> {
  const folder = await connectedFolder();
  if (!folder) return { installed: false, upToDate: false, path: '', version: BRIDGE_VERSION };
  const text = await readFolderText(folder.handle, BROWSER_BRIDGE_FILE);
  return {
    installed: text !== '',
    upToDate: text === BROWSER_BRIDGE_SCRIPT,
    path: `${folder.path}/${BROWSER_BRIDGE_FILE}`,
    version: BRIDGE_VERSION,
  };
}

const hasFolderPicker = () => typeof window !== 'undefined' && typeof (window as { showDirectoryPicker?: unknown }).showDirectoryPicker === 'function';

export async function browserInstallBridge(): Promise<string> {
  if (!hasFolderPicker()) throw new Error(NEEDS_FOLDER_ACCESS);
  const path = await pickBrowserDirectory();
  if (path === null) return '';
  if (!path.startsWith('/directory/')) throw new Error(NEEDS_LOCAL_FOLDER);
  const folder = await browserStore<FileSystemDirectoryHandle>(`dir:${path}`);
  if (!folder) throw new Error(NEEDS_LOCAL_FOLDER);
  const stream = await (await folder.getFileHandle(BROWSER_BRIDGE_FILE, { create: true })).createWritable();
  try {
    await stream.write(new Blob([BROWSER_BRIDGE_SCRIPT], { type: 'text/plain' }));
    await stream.close();
  } catch (error) {
    await stream.abort().catch(() => undefined);
    throw error;
  }
  await putBrowserStore(RESOLVE_FOLDER_KEY, path);
  return `${path}/${BROWSER_BRIDGE_FILE}`;
}

export async function browserPrepareLayersDir(): Promise<string> {
  const { path, handle } = await sharedResolveFolder();
  await handle.getDirectoryHandle(LAYERS_FOLDER, { create: true });
  return `${path}/${LAYERS_FOLDER}`;
}
