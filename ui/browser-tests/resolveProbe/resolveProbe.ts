// A page that sends through the shared-folder bridge on an origin-private
// folder, and plays the bridge's part, for the Chromium tests to drive.
import { putBrowserStore } from '../../app/browser/browserDb';
import { errorText } from '../../app/commandTypes';
import { BRIDGE_VERSION, RESOLVE_FOLDER_KEY } from '../../resolve';
import { browserSendJob, parseKeyValues } from '../../resolve/browser';

const FOLDER = '/directory/opfs-shared';
const LOCK = 'tessaloom-resolve-send';

type Outcome = { state: 'pending' } | { state: 'ok'; value: unknown } | { state: 'error'; name: string; message: string };
const outcomes = new Map<string, Outcome>();
const aborts = new Map<string, AbortController>();
let release: (() => void) | null = null;

async function shared(): Promise<FileSystemDirectoryHandle> {
  return (await navigator.storage.getDirectory()).getDirectoryHandle('shared', { create: true });
}

async function readFile(name: string): Promise<string | null> {
  try {
    return await (await (await (await shared()).getFileHandle(name)).getFile()).text();
  } catch {
    return null;
  }
}

async function writeFile(name: string, text: string): Promise<void> {
  const stream = await (await (await shared()).getFileHandle(name, { create: true })).createWritable();
  await stream.write(text);
  await stream.close();
}

const probe = {
  async connect() {
    await putBrowserStore(`dir:${FOLDER}`, await shared());
    await putBrowserStore(RESOLVE_FOLDER_KEY, FOLDER);
    await probe.beat();
    return FOLDER;
  },
  beat: () => writeFile('heartbeat.txt', `ts=${Date.now() / 1000}\nversion=${BRIDGE_VERSION}\nowner=1-probe\n`),
  readFile,
  writeFile,
  holdLock() {
    return new Promise<void>((held) => {
      void navigator.locks.request(LOCK, () => {
        held();
        return new Promise<void>((r) => {
          release = r;
        });
      });
    });
  },
  releaseLock() {
    release?.();
    release = null;
  },
  async lockState() {
    const state = await navigator.locks.query();
    return { held: (state.held ?? []).map((l) => l.name), pending: (state.pending ?? []).map((l) => l.name) };
  },
  startSend(key: string) {
    const abort = new AbortController();
    aborts.set(key, abort);
    outcomes.set(key, { state: 'pending' });
    const layer = { path: `${FOLDER}/Tessaloom-Resolve/${key}.mov`, name: key, x: 0, y: 0, w: 1, h: 1 };
    browserSendJob([layer], 'single', 'start', 1920, 1080, key, null, abort.signal).then(
      (value) => outcomes.set(key, { state: 'ok', value }),
      (error) => outcomes.set(key, { state: 'error', name: (error as Error)?.name ?? '', message: errorText(error) }),
    );
  },
  abort: (key: string) => aborts.get(key)?.abort(),
  outcome: (key: string) => outcomes.get(key) ?? null,
  // Takes a complete job the way the bridge does and answers it.
  async answer() {
    const text = await readFile('job.txt');
    if (!text || !text.endsWith('\ncomplete=1\n')) return null;
    await (await shared()).removeEntry('job.txt');
    const job = parseKeyValues(text);
    await writeFile('result.txt', `id=${job.id}\nok=1\nmessage=placed ${job.send}\nframe=86400\n`);
    return job.send;
  },
};

Object.assign(window, { resolveProbe: probe });
document.title = 'resolve probe ready';
