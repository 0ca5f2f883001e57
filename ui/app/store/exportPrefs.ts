// Export settings and the part of them kept across sessions.
import { readPref, writePref } from './storage';

export type ExportFormat = 'png' | 'mov' | 'mp4' | 'webm' | 'burn';
export interface ExportSettings {
  width: number;
  height: number;
  fps: number;
  inSec: number;
  outSec: number;
  outputDir: string;
  filePrefix: string;
  format: ExportFormat;
  background: string;
  gpu: boolean;
  proresFast: boolean;
  bitrateMbps: number;
  burnContainer: 'mp4' | 'mov';
  resolveMode: 'separate' | 'single';
  resolvePosition: 'start' | 'playhead';
  resolveMatch: boolean;
}
export type ExportPrefs = Partial<Omit<ExportSettings, 'fps' | 'inSec' | 'outSec'>>;

export const EXPORT_PREFS_KEY = 'overlay.exportPrefs';
export const EXPORT_PREF_FIELDS = [
  'width', 'height', 'format', 'outputDir', 'filePrefix', 'background', 'gpu', 'proresFast', 'bitrateMbps',
  'burnContainer', 'resolveMode', 'resolvePosition', 'resolveMatch',
] as const;
const PREFS_VERSION = 2;

export const DEFAULT_EXPORT_SETTINGS: ExportSettings = {
  width: 1920, height: 1080, fps: 30, inSec: 0, outSec: 0, outputDir: '', filePrefix: '', format: 'png',
  background: '#00ff00', gpu: true, proresFast: false, bitrateMbps: 0, burnContainer: 'mp4', resolveMode: 'separate',
  resolvePosition: 'start', resolveMatch: true,
};

const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const oneOf = <T extends string>(v: unknown, allowed: readonly T[]): v is T => allowed.includes(v as T);

export function parseExportPrefs(text: string | null): ExportPrefs | null {
  if (text === null) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return null;
  const r = raw as Record<string, unknown>;
  const out: ExportPrefs = {};
  for (const key of ['width', 'height'] as const) {
    const v = r[key];
    if (isNum(v) && v >= 16 && v <= 16384) out[key] = Math.trunc(v);
  }
  for (const key of ['outputDir', 'filePrefix', 'background'] as const) {
    const v = r[key];
    if (typeof v === 'string') out[key] = v;
  }
  // Older versions saved a default prefix the user never chose.
  if (out.filePrefix === 'overlay_' && r.prefixV !== PREFS_VERSION) out.filePrefix = '';
  if (oneOf(r.format, ['png', 'mov', 'mp4', 'webm', 'burn'] as const)) out.format = r.format;
  for (const key of ['gpu', 'proresFast', 'resolveMatch'] as const) {
    const v = r[key];
    if (typeof v === 'boolean') out[key] = v;
  }
  if (isNum(r.bitrateMbps) && r.bitrateMbps >= 0 && r.bitrateMbps <= 500) out.bitrateMbps = r.bitrateMbps;
  if (oneOf(r.burnContainer, ['mp4', 'mov'] as const)) out.burnContainer = r.burnContainer;
  if (oneOf(r.resolveMode, ['separate', 'single'] as const)) out.resolveMode = r.resolveMode;
  if (oneOf(r.resolvePosition, ['start', 'playhead'] as const)) out.resolvePosition = r.resolvePosition;
  return out;
}

export function loadExportPrefs(): ExportPrefs | null {
  return parseExportPrefs(readPref(EXPORT_PREFS_KEY));
}

export function saveExportPrefs(settings: ExportSettings): void {
  const prefs: Record<string, unknown> = {};
  for (const key of EXPORT_PREF_FIELDS) prefs[key] = settings[key];
  prefs.prefixV = PREFS_VERSION;
  writePref(EXPORT_PREFS_KEY, JSON.stringify(prefs));
}

export function initialExportSettings(): ExportSettings {
  return { ...DEFAULT_EXPORT_SETTINGS, ...(loadExportPrefs() ?? {}) };
}
