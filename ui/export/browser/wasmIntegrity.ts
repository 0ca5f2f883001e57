// The encoder files come from whatever site serves the editor. They run only
// when they are byte for byte the build this interface was made with; the
// digests are written by scripts/build-ffmpeg-folder.mjs --pin.
import { WASM_PINS } from './wasmPins';

export type PinnedFile = keyof typeof WASM_PINS;

export async function sha256Hex(bytes: ArrayBuffer | Uint8Array): Promise<string> {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const digest = await crypto.subtle.digest('SHA-256', view as Uint8Array<ArrayBuffer>);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

export async function checkPinned(name: PinnedFile, bytes: ArrayBuffer | Uint8Array): Promise<void> {
  if ((await sha256Hex(bytes)) !== WASM_PINS[name]) throw new Error(`${name} is not the expected encoder build`);
}
