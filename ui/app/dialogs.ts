// Native dialogs, link opening and local-file URLs, each with its browser
// counterpart.
import { browserFileUrl, browserOpen, browserSave } from './browser/browserFiles';
import { browserOpenUrl } from './browser/browserLinks';
import { fileExists } from './commands';
import type { DialogOptions } from './commandTypes';
import { isDesktop } from './platform';
import { pluginAskYesNo, pluginFileSrc, pluginOpenDialog, pluginOpenUrl, pluginSaveDialog } from './shellPlugins';
import { baseName } from './pathName';

export async function openUrl(url: string): Promise<void> {
  if (isDesktop()) return pluginOpenUrl(url);
  return browserOpenUrl(url);
}

export async function openDialog(options: DialogOptions): Promise<string | string[] | null> {
  if (isDesktop()) return pluginOpenDialog(options);
  return browserOpen(options);
}

export async function saveDialog(options: DialogOptions): Promise<string | null> {
  if (isDesktop()) return pluginSaveDialog(options);
  return browserSave(options);
}

export async function confirmDialog(message: string): Promise<boolean> {
  if (isDesktop()) return pluginAskYesNo(message);
  return window.confirm(message);
}

export function fileSrc(path: string): string {
  if (isDesktop()) return pluginFileSrc(path);
  return browserFileUrl(path);
}

const DATA_URL_SLICE = 32_768;

export function toDataUrl(bytes: Uint8Array | ArrayBuffer, mime: string): string {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let binary = '';
  for (let i = 0; i < view.length; i += DATA_URL_SLICE) {
    binary += String.fromCharCode(...view.subarray(i, i + DATA_URL_SLICE));
  }
  return `data:${mime};base64,${btoa(binary)}`;
}

const MIME_BY_EXTENSION: Readonly<Record<string, string>> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  webp: 'image/webp',
  svg: 'image/svg+xml',
};

export function mimeForPath(path: string): string {
  const dot = path.lastIndexOf('.');
  const ext = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  return Object.prototype.hasOwnProperty.call(MIME_BY_EXTENSION, ext) ? MIME_BY_EXTENSION[ext] : 'application/octet-stream';
}

async function pickOne(options: DialogOptions): Promise<string | null> {
  const answer = await openDialog({ ...options, multiple: false });
  if (Array.isArray(answer)) return answer[0] ?? null;
  return answer;
}

export const pickTelemetryFile = () =>
  pickOne({
    filters: [
      { name: 'Telemetry', extensions: ['gpx', 'fit', 'mp4', 'mov', 'vbo', 'csv'] },
      { name: 'All files', extensions: ['*'] },
    ],
  });
export const pickVideoFile = () => pickOne({ filters: [{ name: 'Video', extensions: ['mp4', 'mov', 'webm'] }] });
export const pickImageFile = () =>
  pickOne({ filters: [{ name: 'Image', extensions: ['png', 'jpg', 'jpeg', 'webp', 'svg'] }] });
export const pickFontFile = () => pickOne({ filters: [{ name: 'Font', extensions: ['ttf', 'otf', 'woff2', 'woff'] }] });
export const pickFolder = () => pickOne({ directory: true });
export const pickProjectFile = (defaultPath?: string) =>
  pickOne({ defaultPath, filters: [{ name: 'Overlay project', extensions: ['json'] }] });
export const pickPresetFile = () => pickOne({ filters: [{ name: 'Tessaloom preset (.json)', extensions: ['json'] }] });
export const pickGaugePresetSavePath = (defaultPath: string) =>
  saveDialog({ defaultPath, filters: [{ name: 'Gauge preset', extensions: ['gauge.json', 'json'] }] });

export async function pickProjectSavePath(defaultPath?: string): Promise<string | null> {
  const chosen = await saveDialog({ defaultPath, filters: [{ name: 'Overlay project', extensions: ['overlay.json'] }] });
  if (!chosen) return null;
  if (chosen.toLowerCase().endsWith('.json')) return chosen;
  const path = `${chosen}.overlay.json`;
  if (await fileExists(path)) {
    const name = decodeSafe(baseName(path));
    if (!(await confirmDialog(`"${name}" already exists. Replace it?`))) return null;
  }
  return path;
}

function decodeSafe(name: string): string {
  if (isDesktop()) return name;
  try {
    return decodeURIComponent(name);
  } catch {
    return name;
  }
}
