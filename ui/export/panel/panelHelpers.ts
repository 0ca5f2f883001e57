// The export panel's derived values: sizes, names, labels and estimates.
import type { ExportFormat } from '../../app/store/exportPrefs';
import { baseName } from '../../app/pathName';

export const EXPORT_FORMATS: readonly ExportFormat[] = ['png', 'mp4', 'mov', 'webm', 'burn'];
export const EXPORT_SCALES = [1 / 2, 2 / 3, 1, 4 / 3, 2] as const;
export const EXPORT_FPS_CHOICES = [24, 25, 30, 50, 60, 100, 120, 240] as const;
export const BITRATE_CHOICES = [10, 25, 50, 100] as const;
export const EXPORT_FORMAT_LABELS: Record<ExportFormat, string> = {
  png: 'PNG frames', mp4: 'MP4', mov: 'MOV', webm: 'WebM', burn: 'MP4',
};
export const MAX_SIDE = 16384;

export function ffmpegInstallHint(platform = typeof navigator !== 'undefined' ? navigator.platform : ''): string {
  if (/mac/i.test(platform)) return 'brew install ffmpeg';
  if (/win/i.test(platform)) return 'winget install ffmpeg';
  return 'sudo apt install ffmpeg';
}
export const FFMPEG_INSTALL_HINT = ffmpegInstallHint();

export const roundEven = (x: number) => Math.max(2, Math.round(x / 2) * 2);

export function exportSizes(w: number, h: number): { width: number; height: number }[] {
  return EXPORT_SCALES.map((f) => ({ width: roundEven(w * f), height: roundEven(h * f) }))
    .filter((s) => s.width <= MAX_SIDE && s.height <= MAX_SIDE);
}

export function chosenSize(w: number, h: number, width: number, height: number) {
  const sizes = exportSizes(w, h);
  return sizes.find((s) => s.width === width && s.height === height)
    ?? sizes.find((s) => s.width === roundEven(w) && s.height === roundEven(h))
    ?? sizes[sizes.length - 1] ?? { width: roundEven(w), height: roundEven(h) };
}

export function slugify(text: string): string {
  const slug = text.normalize('NFC').toLowerCase()
    .replace(/[^\p{L}\p{M}\p{N}\s_-]/gu, '')
    .trim()
    .replace(/[\s_-]+/g, '-');
  return !slug || slug === 'untitled-project' ? 'overlay' : slug;
}

export function resolutionLabel(w: number, h: number): string {
  const short = Math.min(w, h);
  if (short === 4320) return '8K';
  if (short === 2160) return '4K';
  return `${short}p`;
}

export const pathTail = (path: string) => baseName(path) || path;

export function estimateExportBytes(
  format: ExportFormat, burnMov: boolean, w: number, h: number, fps: number, seconds: number, bitrateMbps: number,
): number {
  const p = w * h * fps * seconds;
  if (format === 'png') return (p * 0.5) / 8;
  if (format === 'mov') return (p * 5.3) / 8;
  if (format === 'webm') return (p * 0.1) / 8;
  if (format === 'burn' && burnMov) return (p * 3.5) / 8;
  const bps = bitrateMbps > 0 ? bitrateMbps * 1_000_000 : Math.max(4_000_000, w * h * 0.1 * fps);
  return (bps * seconds) / 8;
}

export function formatEstimate(bytes: number): string {
  if (bytes >= 1e9) return `≈${(bytes / 1e9).toFixed(bytes >= 1e10 ? 0 : 1)} GB`;
  return `≈${Math.max(1, Math.round(bytes / 1e6))} MB`;
}

export function fpsChoices(projectFps: number, currentFps: number): number[] {
  return [...new Set<number>([...EXPORT_FPS_CHOICES, projectFps, currentFps].filter((f) => f > 0))].sort((a, b) => a - b);
}

export type RangeChoice = 'whole' | 'io' | 'best' | 'each';

export interface RangeInput {
  remembered: { choice: RangeChoice; key: string } | null;
  inPoint?: number;
  outPoint?: number;
  duration: number;
}

export const ioKey = (inPoint?: number, outPoint?: number) => `${inPoint ?? ''}/${outPoint ?? ''}`;

export function rangeChoice({ remembered, inPoint, outPoint }: RangeInput): RangeChoice {
  const hasIo = inPoint !== undefined || outPoint !== undefined;
  let choice: RangeChoice = remembered && remembered.key === ioKey(inPoint, outPoint) ? remembered.choice : hasIo ? 'io' : 'whole';
  if (choice === 'io' && !hasIo) choice = 'whole';
  return choice;
}

export function rangeSpan(choice: RangeChoice, inPoint: number | undefined, outPoint: number | undefined, duration: number) {
  if (choice !== 'io') return { inSec: 0, outSec: Math.max(0, duration) };
  const a = Math.min(inPoint ?? 0, duration);
  const b = Math.min(outPoint ?? duration, duration);
  return { inSec: a, outSec: Math.max(a, b) };
}

export const frameCount = (inSec: number, outSec: number, fps: number) => Math.max(0, Math.round((outSec - inSec) * fps));
