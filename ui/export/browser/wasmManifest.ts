// The list of pieces the serving site split the WebAssembly encoder into.
export const WASM_FOLDER = '/ffmpeg/';
export const WASM_MANIFEST = 'ffmpeg-core.wasm.json';
export const INVALID_MANIFEST = 'Invalid browser encoder manifest';

const PART_NAME = /^ffmpeg-core\.wasm\.\d+$/;

export interface WasmEncoderManifest {
  parts: string[];
}

export function checkWasmManifest(value: unknown): WasmEncoderManifest {
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new Error(INVALID_MANIFEST);
  const parts = (value as { parts?: unknown }).parts;
  if (!Array.isArray(parts) || parts.length === 0) throw new Error(INVALID_MANIFEST);
  if (!parts.every((p) => typeof p === 'string' && PART_NAME.test(p))) throw new Error(INVALID_MANIFEST);
  return { parts: [...parts] as string[] };
}
