// The names an export writes: prefixes safe on every file system the output
// may be copied to, and the output path from the settings.
import type { ExportSettings } from '../../app/store/exportPrefs';
import { browserFilePath } from '../../app/browser/browserPaths';

const DEVICE = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i;

export function replaceUnsafeChars(text: string): string {
  return text.replace(/\.\./g, '_').replace(/[<>:"/\\|?*\u0000-\u001f]/g, '_');
}

export function sanitizeFilePrefix(text: string): string {
  const safe = replaceUnsafeChars(text.replace(/\.(mp4|mov|webm|mkv|png)$/i, ''));
  return /^(con|prn|aux|nul|com[1-9]|lpt[1-9])\./i.test(safe) ? `_${safe}` : safe;
}

export function safeFileName(text: string): string {
  const safe = replaceUnsafeChars(text).replace(/[. ]+$/, '');
  return DEVICE.test(safe) ? `_${safe}` : safe;
}

// The shell offers no separator of its own; every platform it runs on uses "/".
export function pathSeparator(): string {
  return '/';
}

export function frameDigits(frameCount: number): number {
  return Math.max(5, String(Math.max(0, Math.trunc(frameCount))).length);
}

const isBrowserFolder = (dir: string) => dir.startsWith('/directory/') || dir === '/downloads';

type PathSettings = Pick<ExportSettings, 'outputDir' | 'filePrefix' | 'format' | 'burnContainer'>;

export function exportOutputPath(settings: PathSettings, frameCount = 1): string {
  const prefix = sanitizeFilePrefix(settings.filePrefix);
  let file: string;
  if (settings.format === 'png') {
    file = `${prefix}${'1'.padStart(frameDigits(frameCount), '0')}.png`;
  } else {
    const base = safeFileName(prefix.replace(/[_\-\s]+$/, '')) || 'overlay';
    file = `${base}.${settings.format === 'burn' ? settings.burnContainer : settings.format}`;
  }
  if (isBrowserFolder(settings.outputDir)) return browserFilePath(settings.outputDir, file);
  return settings.outputDir.replace(/[/\\]+$/, '') + pathSeparator() + file;
}
