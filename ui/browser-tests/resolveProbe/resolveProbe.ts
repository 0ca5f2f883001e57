// A page that sends through the shared-folder bridge on an origin-private
// folder, and plays the bridge's part, for the Chromium tests to drive.
import { putBrowserStore } from '../../app/browser/browserDb';
import { errorText } from '../../app/commandTypes';
import { useAppStore } from '../../app/store';
import { createGauge } from '../../gauges/model/gaugeFactory';
import { BRIDGE_VERSION, RESOLVE_FOLDER_KEY, exportResolveLayers, type Layer } from '../../resolve';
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
  // A layered send of two gauges into the shared folder; with `cancelAtFirst`
  // the user cancels as soon as the first layer is handed over.
  async layered(cancelAtFirst: boolean) {
    const store = useAppStore.getState();
    store.setGauges(['staticTitle', 'staticTitle'].map((kind, i) => ({
      ...createGauge(kind, 'metric', { x: 0.1 + i * 0.5, y: 0.2 }), title: `Title ${i + 1}`,
    })));
    store.setDuration(10);
    const handed: Layer[] = [];
    const result = await exportResolveLayers({
      mode: 'separate', width: 320, height: 180, fps: 10, format: 'mp4', background: '#00ff00', gpu: false, proresFast: false,
      inSec: 0, outSec: 1, layersDir: `${FOLDER}/Tessaloom-Resolve`, target: 'Race day\nMain edit',
      onLayerReady: async (layer) => {
        handed.push(layer);
        if (cancelAtFirst) useAppStore.getState().setExporting({ cancel: true });
        return { ok: true, message: 'placed', frame: 86400 };
      },
    });
    const files: Record<string, number> = {};
    const dir = await (await shared()).getDirectoryHandle('Tessaloom-Resolve');
    for await (const [name, handle] of (dir as unknown as { entries(): AsyncIterable<[string, FileSystemFileHandle]> }).entries()) {
      files[name] = (await handle.getFile()).size;
    }
    return { result, handed, files };
  },
  async layerBase64(name: string) {
    const dir = await (await shared()).getDirectoryHandle('Tessaloom-Resolve');
    const bytes = new Uint8Array(await (await (await dir.getFileHandle(name)).getFile()).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  },
  async clearLayers() {
    await (await shared()).removeEntry('Tessaloom-Resolve', { recursive: true }).catch(() => undefined);
    await (await shared()).getDirectoryHandle('Tessaloom-Resolve', { create: true });
  },
};

Object.assign(window, { resolveProbe: probe });
document.title = 'resolve probe ready';
