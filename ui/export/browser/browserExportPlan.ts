// The numbers an in-page export is run by, worked out from the settings
// before anything is opened.
import type { ExportSettings } from '../../app/store/exportPrefs';

export type BrowserCodec = 'avc' | 'vp9' | 'prores';
export type BrowserContainer = 'mp4' | 'mov' | 'webm';
export type HardwarePreference = 'prefer-hardware' | 'prefer-software' | 'no-preference';

export type BrowserExportSettings = Pick<
  ExportSettings,
  'fps' | 'inSec' | 'outSec' | 'format' | 'burnContainer' | 'background' | 'gpu' | 'bitrateMbps' | 'outputDir' | 'filePrefix'
>;

export const BROWSER_DOWNLOAD_LIMIT = 536_870_912;
export const WASM_BATCH_BYTES = 67_108_864;
export const WASM_BATCH_FRAMES = 16;
export const FINALIZE_LIMIT_MS = 30_000;
export const STREAM_CHUNK_BYTES = 1 << 20;

export const INVALID_RANGE = 'Choose a valid export size, frame rate, and nonempty range.';

export interface BrowserExportPlan {
  frames: number;
  container: BrowserContainer;
  codec: BrowserCodec;
  keepAlpha: boolean;
  bitrate: number;
  preference: HardwarePreference;
  wasmBatch: number;
}

export function totalFrames(settings: Pick<ExportSettings, 'inSec' | 'outSec' | 'fps'>): number {
  return Math.round((settings.outSec - settings.inSec) * settings.fps);
}

// Throws the message the user sees when the size, rate or range cannot make a single frame.
export function checkExportRange(width: number, height: number, settings: Pick<ExportSettings, 'inSec' | 'outSec' | 'fps'>): number {
  const { fps, inSec, outSec } = settings;
  const finite = [width, height, fps, inSec, outSec].every((v) => Number.isFinite(v));
  if (!finite || width < 1 || height < 1 || fps <= 0 || inSec < 0) throw new Error(INVALID_RANGE);
  const frames = totalFrames(settings);
  if (!(frames >= 1)) throw new Error(INVALID_RANGE);
  return frames;
}

export function containerOf(settings: Pick<ExportSettings, 'format' | 'burnContainer'>): BrowserContainer {
  if (settings.format === 'burn') return settings.burnContainer;
  return settings.format === 'mov' || settings.format === 'webm' ? settings.format : 'mp4';
}

export function codecOf(container: BrowserContainer): BrowserCodec {
  if (container === 'mov') return 'prores';
  return container === 'webm' ? 'vp9' : 'avc';
}

export function planBrowserExport(width: number, height: number, settings: BrowserExportSettings): BrowserExportPlan {
  const frames = checkExportRange(width, height, settings);
  const container = containerOf(settings);
  const codec = codecOf(container);
  const keepAlpha = settings.format !== 'burn' && (container === 'mov' || container === 'webm');
  const bitrate = settings.bitrateMbps > 0 ? settings.bitrateMbps * 1_000_000 : Math.max(4_000_000, width * height * settings.fps * 0.1);
  return {
    frames,
    container,
    codec,
    keepAlpha,
    bitrate,
    preference: settings.gpu ? 'prefer-hardware' : 'prefer-software',
    wasmBatch: Math.max(1, Math.min(WASM_BATCH_FRAMES, Math.floor(WASM_BATCH_BYTES / (width * height * 4)))),
  };
}

export function trimPrefix(prefix: string): string {
  return prefix.replace(/[_\-\s]+$/u, '') || 'overlay';
}

export function pngDigits(frames: number): number {
  return Math.max(5, String(Math.max(0, Math.floor(frames))).length);
}

export const MIME_BY_CONTAINER: Readonly<Record<BrowserContainer, string>> = {
  mp4: 'video/mp4',
  mov: 'video/quicktime',
  webm: 'video/webm',
};
