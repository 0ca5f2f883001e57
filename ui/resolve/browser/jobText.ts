// The job file the browser editor hands to the bridge: paths relative to the
// shared folder, every value kept on its line, and a last line that tells the
// bridge the file is complete.
import { LAYERS_FOLDER } from '../bridgeScript';
import type { Layer } from '../types';
import { jobField } from './keyValues';

export const INVALID_SETTINGS = 'Invalid Resolve export settings.';
export const INVALID_PLACEMENT = 'Invalid Resolve placement.';
export const OUTSIDE_SHARED_FOLDER = 'Resolve layers must be saved inside the connected shared folder.';
export const INVALID_LAYER_PATH = 'Invalid Resolve layer path.';
export const INVALID_LAYER_DIMENSIONS = 'Invalid Resolve layer dimensions.';

const positive = (v: number) => Number.isFinite(v) && v > 0;
const badPart = (part: string) => part === '' || part === '.' || part === '..' || /[/\\:\r\n\t\0]/.test(part);

function relativeParts(path: string, folderPath: string): string[] {
  if (!path.startsWith(`${folderPath}/${LAYERS_FOLDER}/`)) throw new Error(OUTSIDE_SHARED_FOLDER);
  const parts = path.slice(folderPath.length + 1).split('/').map((part) => {
    try {
      return decodeURIComponent(part);
    } catch {
      throw new Error(INVALID_LAYER_PATH);
    }
  });
  if (parts.some(badPart)) throw new Error(INVALID_LAYER_PATH);
  return parts;
}

export function buildJobText(
  id: string, folderPath: string, layers: readonly Layer[], mode: string, position: string, exportWidth: number,
  exportHeight: number, sendId: string, recordFrame?: number | null,
): string {
  const hasFrame = recordFrame !== undefined && recordFrame !== null;
  if (layers.length === 0 || !positive(exportWidth) || !positive(exportHeight) || (hasFrame && !Number.isSafeInteger(recordFrame))) {
    throw new Error(INVALID_SETTINGS);
  }
  if ((mode !== 'single' && mode !== 'separate') || (position !== 'start' && position !== 'playhead')) {
    throw new Error(INVALID_PLACEMENT);
  }
  const lines = [
    `id=${jobField(id)}`, `mode=${mode}`, `position=${position}`, `send=${jobField(sendId)}`, 'relative=1',
    `exportWidth=${exportWidth}`, `exportHeight=${exportHeight}`,
  ];
  if (hasFrame) lines.push(`recordFrame=${recordFrame}`);
  for (const layer of layers) {
    const parts = relativeParts(layer.path, folderPath);
    const { x, y, w, h } = layer;
    if (![x, y, w, h].every(Number.isFinite) || !(w > 0) || !(h > 0)) throw new Error(INVALID_LAYER_DIMENSIONS);
    lines.push(`layer=${parts.join('/')}\t${jobField(layer.name)}\t${x}\t${y}\t${w}\t${h}`);
  }
  return `${lines.join('\n')}\ncomplete=1\n`;
}
