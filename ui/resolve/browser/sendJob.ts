// One send through the shared folder: one job at a time across every tab of
// the browser, never over a job the bridge has not taken yet.
import { BRIDGE_VERSION } from '../bridgeScript';
import type { BridgeJobResult, Layer, ResolveMode, ResolvePosition } from '../types';
import { buildJobText } from './jobText';
import { numberOrNull, parseHeartbeat, parseKeyValues } from './keyValues';
import { readFolderText, sharedResolveFolder } from './sharedFolder';

export const SEND_LOCK = 'tessaloom-resolve-send';
export const RESULT_POLL_MS = 150;
export const RESULT_WAIT_MS = 300_000;
export const BRIDGE_NOT_CURRENT = 'Run the current Tessaloom-Browser.lua script in Resolve before sending.';
export const JOB_PENDING = 'Resolve still has a pending job. Wait for it to finish before sending again.';
export const NO_ANSWER =
  'Resolve did not respond within five minutes. Check the timeline before retrying; an import may still be running.';

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function writeJob(folder: FileSystemDirectoryHandle, text: string, signal?: AbortSignal): Promise<void> {
  const handle = await folder.getFileHandle('job.txt', { create: true });
  const stream = await handle.createWritable();
  try {
    signal?.throwIfAborted();
    await stream.write(text);
    signal?.throwIfAborted();
    await stream.close();
  } catch (error) {
    await stream.abort().catch(() => undefined);
    throw error;
  }
}

async function sendLocked(
  layers: readonly Layer[], mode: ResolveMode, position: ResolvePosition, exportWidth: number, exportHeight: number,
  sendId: string, recordFrame: number | null | undefined, signal?: AbortSignal,
): Promise<BridgeJobResult> {
  signal?.throwIfAborted();
  const { path, handle: folder } = await sharedResolveFolder();
  const status = parseHeartbeat(await readFolderText(folder, 'heartbeat.txt'), Date.now() / 1000);
  if (!status.running || status.version !== BRIDGE_VERSION) throw new Error(BRIDGE_NOT_CURRENT);
  if ((await readFolderText(folder, 'job.txt')) !== '') throw new Error(JOB_PENDING);

  const id = crypto.randomUUID();
  const text = buildJobText(id, path, layers, mode, position, exportWidth, exportHeight, sendId, recordFrame);
  signal?.throwIfAborted();
  await writeJob(folder, text, signal);

  // Once the job is written the bridge may act on it, so the answer is awaited
  // even after a cancel: the caller records a layer that still got placed.
  const started = Date.now();
  while (Date.now() - started < RESULT_WAIT_MS) {
    const result = parseKeyValues(await readFolderText(folder, 'result.txt').catch(() => ''));
    if (result.id === id) return { ok: result.ok === '1', message: result.message ?? '', frame: numberOrNull(result.frame) };
    await sleep(RESULT_POLL_MS);
  }
  if (parseKeyValues(await readFolderText(folder, 'job.txt')).id === id) {
    await folder.removeEntry('job.txt').catch(() => undefined);
  }
  throw new Error(NO_ANSWER);
}

export async function browserSendJob(
  layers: readonly Layer[], mode: ResolveMode, position: ResolvePosition, exportWidth: number, exportHeight: number,
  sendId: string, recordFrame?: number | null, signal?: AbortSignal,
): Promise<BridgeJobResult> {
  const options: LockOptions = signal ? { mode: 'exclusive', signal } : { mode: 'exclusive' };
  return await navigator.locks.request(SEND_LOCK, options, () =>
    sendLocked(layers, mode, position, exportWidth, exportHeight, sendId, recordFrame, signal));
}
