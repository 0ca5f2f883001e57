// When the stage video must be seeked to follow the editor's time, and what
// its load and error events change in the project.
import { STANDARD_FRAME_RATES, snapFrameRate } from '../project/projectSettings';
import { baseName } from '../../app/pathName';

export const UNSUPPORTED_VIDEO_MESSAGE =
  'Unsupported codec or container (e.g. MKV or HEVC). The overlay still works and exports without it.';
export const NO_VIDEO_TRACK_MESSAGE = 'No video track in this file.';

export { STANDARD_FRAME_RATES, snapFrameRate };

// A rate that is not whole counts as the NTSC rate beside it (29.97 → 30/1.001).
export function effectiveRate(rate: number): number {
  if (!Number.isFinite(rate) || rate <= 0) return 30;
  return Number.isInteger(rate) ? rate : Math.round(rate) / 1.001;
}

export function moreThanAFrameOff(a: number, b: number, rate: number): boolean {
  const r = effectiveRate(rate);
  return Math.floor(a * r + 0.000001) !== Math.floor(b * r + 0.000001) || Math.abs(a - b) > 0.5 / r;
}

export function missingVideoReason(path: string): string {
  return `File not found at ${path} — relink it in the Data panel.`;
}

export function videoName(path: string | undefined): string {
  if (!path) return 'video';
  return baseName(path) || 'video';
}
