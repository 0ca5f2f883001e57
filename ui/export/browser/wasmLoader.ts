// Fetches the serving site's WebAssembly encoder, checks every file against
// the pinned build and starts it from page-made copies, so what runs is what
// was checked.
import { FFmpeg } from '@ffmpeg/ffmpeg';
import { checkPinned, type PinnedFile } from './wasmIntegrity';
import { WASM_FOLDER, WASM_MANIFEST, checkWasmManifest } from './wasmManifest';

export const LOAD_LIMIT_MS = 60_000;
const CANCEL_POLL_MS = 100;
export const LOAD_FAILED = 'Could not load the local browser encoder: ';

async function fetchBytes(url: string, signal: AbortSignal, failure: string): Promise<ArrayBuffer> {
  const answer = await fetch(url, { signal, credentials: 'same-origin' });
  if (!answer.ok) throw new Error(`${failure} (${answer.status})`);
  return answer.arrayBuffer();
}

async function pinnedUrl(name: PinnedFile, bytes: ArrayBuffer, type: string, urls: string[]): Promise<string> {
  await checkPinned(name, bytes);
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  urls.push(url);
  return url;
}

async function fetchScript(name: PinnedFile, signal: AbortSignal): Promise<ArrayBuffer> {
  return fetchBytes(`${WASM_FOLDER}${name}`, signal, 'Encoder download failed');
}

// The worker imports its two helper modules by relative path, which a blob
// URL cannot resolve; it gets the checked copies' addresses instead.
function linkWorker(source: string, links: Record<string, string>): string {
  let text = source;
  for (const [importPath, url] of Object.entries(links)) text = text.split(`"${importPath}"`).join(JSON.stringify(url));
  return text;
}

async function loadInto(ffmpeg: FFmpeg, signal: AbortSignal, cancelled: () => boolean, urls: string[]): Promise<void> {
  const manifest = await fetchBytes(`${WASM_FOLDER}${WASM_MANIFEST}`, signal, 'Encoder manifest request failed');
  let parsed: unknown;
  try {
    parsed = JSON.parse(new TextDecoder().decode(manifest));
  } catch {
    parsed = null;
  }
  const { parts } = checkWasmManifest(parsed);
  const [pieces, worker, constants, errors, core] = await Promise.all([
    Promise.all(parts.map((p) => fetchBytes(`${WASM_FOLDER}${p}`, signal, 'Encoder download failed'))),
    fetchScript('worker.js', signal),
    fetchScript('const.js', signal),
    fetchScript('errors.js', signal),
    fetchScript('ffmpeg-core.js', signal),
  ]);
  if (cancelled()) throw new Error('Export cancelled');
  const module = new Blob(pieces, { type: 'application/wasm' });
  const js = 'text/javascript';
  const links = {
    './const.js': await pinnedUrl('const.js', constants, js, urls),
    './errors.js': await pinnedUrl('errors.js', errors, js, urls),
  };
  await checkPinned('worker.js', worker);
  const workerUrl = URL.createObjectURL(new Blob([linkWorker(new TextDecoder().decode(worker), links)], { type: js }));
  urls.push(workerUrl);
  const coreUrl = await pinnedUrl('ffmpeg-core.js', core, js, urls);
  const wasmUrl = await pinnedUrl('ffmpeg-core.wasm', await module.arrayBuffer(), 'application/wasm', urls);
  await ffmpeg.load({ classWorkerURL: workerUrl, coreURL: coreUrl, wasmURL: wasmUrl }, { signal });
}

export async function loadWasmFfmpeg(cancelled: () => boolean): Promise<FFmpeg> {
  const ffmpeg = new FFmpeg();
  const abort = new AbortController();
  const urls: string[] = [];
  let reason: string | null = null;
  const stop = (why: string) => {
    if (reason) return;
    reason = why;
    abort.abort();
    ffmpeg.terminate();
  };
  const timer = setTimeout(() => stop('the encoder did not load within 60 seconds'), LOAD_LIMIT_MS);
  const poll = setInterval(() => {
    if (cancelled()) stop('Export cancelled');
  }, CANCEL_POLL_MS);
  try {
    await loadInto(ffmpeg, abort.signal, cancelled, urls);
    if (reason) throw new Error(reason);
    return ffmpeg;
  } catch (error) {
    ffmpeg.terminate();
    const text = reason ?? (error instanceof Error ? error.message : String(error));
    throw new Error(LOAD_FAILED + text);
  } finally {
    clearTimeout(timer);
    clearInterval(poll);
    for (const url of urls) URL.revokeObjectURL(url);
  }
}
