// The page's side of the native bridge. The desktop shell serves the app from
// its own secure scheme and injects `__TESSALOOM_NATIVE__` before any script
// runs; commands are POSTs to `<origin>/__cmd/<name>` (body: JSON object or
// raw bytes with string headers; failure: non-2xx with the bare message),
// local files are served
// under `<origin>/__file/`, and events arrive through `__tlEmit`.
//
// Shell and plugin operations use the same `invoke` with the key
// "plugin:<module>|<operation>" and a JSON object; the window's grant decides
// which may run, a refused one rejects with "Command <key> not allowed by ACL".
//   plugin:dialog|open     {title?, multiple?, directory?, filters?: [{name, extensions}], defaultPath?}
//                          → path | path[] (multiple) | null when cancelled
//   plugin:dialog|save     {title?, filters?, defaultPath?} → path | null
//   plugin:dialog|message  {message, title?, kind?: 'info'|'warning'|'error', buttons?: 'Ok'|'OkCancel'|'YesNo'}
//                          → true for Ok/Yes, false otherwise
//   plugin:opener|open_url {url, with?} (mailto:, tel:, http:, https: only)
//   plugin:opener|reveal_item_in_dir {path} or {paths}
//   plugin:process|restart, plugin:window|close, plugin:window|destroy,
//   plugin:webview|set_webview_zoom {value}, plugin:app|version,
//   plugin:path|resolve_directory {directory: 'home'|'document'|'appData'|'appCache'}
//
// Native events: 'file-drop' {paths: string[]} when files are dropped on the
// window (HTML drops carry no paths). Closing the window asks the handlers of
// `onCloseRequested`; with none registered it closes at once.

export type RawArgs = Uint8Array | ArrayBuffer;
export type InvokeArgs = Record<string, unknown> | RawArgs;
export interface InvokeOptions {
  headers?: Record<string, string>;
}
export type EventHandler<T = unknown> = (event: { event: string; payload: T }) => void;

interface NativeHandle {
  origin: string;
  // The service hosts the native side uses (see serviceHosts.ts).
  services?: Record<string, string>;
  // Base URL of the loopback media server ("http://127.0.0.1:PORT/TOKEN"),
  // empty when it could not start.
  media?: string;
}


declare global {
  interface Window {
    __TESSALOOM_NATIVE__?: NativeHandle;
    __tlEmit?: (event: string, payload: unknown) => void;
    __tlCloseRequested?: () => boolean;
  }
}

const listeners = new Map<string, Set<EventHandler>>();

function native(): NativeHandle | undefined {
  return typeof window === 'undefined' ? undefined : window.__TESSALOOM_NATIVE__;
}

export function hasNativeBridge(): boolean {
  return native() !== undefined;
}

function isRaw(args: InvokeArgs | undefined): args is RawArgs {
  return args instanceof Uint8Array || args instanceof ArrayBuffer;
}

// Resolves with the command's JSON value, or an ArrayBuffer for commands that
// answer with bytes; rejects with the bare message string.
export async function invoke<T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const handle = native();
  if (!handle) throw `Command ${cmd} not found`;
  const headers: Record<string, string> = { ...(options?.headers ?? {}) };
  let body: BodyInit;
  if (isRaw(args)) {
    headers['Content-Type'] = 'application/octet-stream';
    body = args as BodyInit;
  } else {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(args ?? {});
  }
  let response: Response;
  try {
    response = await fetch(`${handle.origin}/__cmd/${encodeURIComponent(cmd)}`, { method: 'POST', headers, body });
  } catch (error) {
    throw String(error instanceof Error ? error.message : error);
  }
  if (!response.ok) throw await response.text();
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/octet-stream')) return (await response.arrayBuffer()) as T;
  return (await response.json()) as T;
}

export function listen<T = unknown>(event: string, handler: EventHandler<T>): () => void {
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(handler as EventHandler);
  return () => {
    set!.delete(handler as EventHandler);
  };
}

export function emit(event: string, payload: unknown): void {
  for (const handler of listeners.get(event) ?? []) handler({ event, payload });
}

if (typeof window !== 'undefined') window.__tlEmit = emit;

// Decides a close request of the window: resolve true to let it close.
export type CloseRequestHandler = () => boolean | Promise<boolean>;

const closeHandlers = new Set<CloseRequestHandler>();
let closeDeciding = false;

export function onCloseRequested(handler: CloseRequestHandler): () => void {
  closeHandlers.add(handler);
  return () => {
    closeHandlers.delete(handler);
  };
}

// Every handler must agree; one that fails keeps the window open, so nothing
// unsaved is lost to a broken confirmation.
async function decideClose(): Promise<void> {
  try {
    for (const handler of [...closeHandlers]) {
      if (!(await handler())) return;
    }
  } catch (error) {
    console.error('close request handler failed', error);
    return;
  } finally {
    closeDeciding = false;
  }
  await invoke('plugin:window|destroy');
}

// Called by the shell on a close request; true when the page takes it.
function closeRequested(): boolean {
  if (closeHandlers.size === 0) return false;
  if (!closeDeciding) {
    closeDeciding = true;
    void decideClose();
  }
  return true;
}

if (typeof window !== 'undefined') window.__tlCloseRequested = closeRequested;

// A URL through which the page can load a local file (video, thumbnail).
export function convertFileSrc(path: string): string {
  const handle = native();
  const origin = handle ? handle.origin : '';
  const encoded = path
    .split('/')
    .map((part) => encodeURIComponent(part))
    .join('/');
  return `${origin}/__file${encoded.startsWith('/') ? '' : '/'}${encoded}`;
}

// The media player of the web view refuses the app's scheme, so videos come
// from the shell's loopback media server.
export function convertMediaSrc(path: string): string {
  const handle = native();
  const encoded = path
    .split('/')
    .map((part) => encodeURIComponent(part))
    .join('/');
  return `${handle?.media ?? ''}${encoded.startsWith('/') ? '' : '/'}${encoded}`;
}

const MEDIA_EXTENSION = /\.(mp4|m4v|mov|webm|mkv)$/i;

export function isMediaPath(path: string): boolean {
  return MEDIA_EXTENSION.test(path);
}
