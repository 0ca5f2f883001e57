// Named combinations of destination, format, scale and frame rate.
import { create } from 'zustand';
import type { ExportFormat } from '../../app/store/exportPrefs';
import { readPref, writePref } from '../../app/store/storage';
import { EXPORT_FORMATS } from './panelHelpers';

export const EXPORT_PRESETS_KEY = 'tessaloom.exportPresets.v1';
const NAME_MAX = 40;

export interface ExportPreset {
  id: string;
  name: string;
  dest: 'folder' | 'resolve';
  format: ExportFormat;
  burnContainer: 'mp4' | 'mov';
  scale: number;
  fps: number;
}
export type PresetValues = Omit<ExportPreset, 'id' | 'name'>;

export function newPresetId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  let tail = '';
  for (let i = 0; i < 6; i++) tail += Math.floor(Math.random() * 36).toString(36);
  return `p${Date.now()}${tail}`;
}

const inRange = (v: unknown, hi: number) => typeof v === 'number' && Number.isFinite(v) && v > 0 && v <= hi;

export function parseExportPresets(text: string | null): ExportPreset[] {
  if (text === null) return [];
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(raw)) return [];
  const out: ExportPreset[] = [];
  for (const e of raw) {
    if (!e || typeof e !== 'object' || Array.isArray(e)) continue;
    const r = e as Record<string, unknown>;
    if (typeof r.id !== 'string' || typeof r.name !== 'string' || !r.name.trim()) continue;
    if (!EXPORT_FORMATS.includes(r.format as ExportFormat) || !inRange(r.scale, 8) || !inRange(r.fps, 240)) continue;
    out.push({
      id: r.id, name: r.name, dest: r.dest === 'resolve' ? 'resolve' : 'folder', format: r.format as ExportFormat,
      burnContainer: r.burnContainer === 'mov' ? 'mov' : 'mp4', scale: r.scale as number, fps: r.fps as number,
    });
  }
  return out;
}

export function samePresetTarget(a: PresetValues, b: PresetValues): boolean {
  if (a.dest !== b.dest) return false;
  if (a.dest === 'resolve') return true;
  return a.format === b.format && (a.burnContainer === b.burnContainer || a.format !== 'burn')
    && Math.abs(a.scale - b.scale) < 0.005 && Math.abs(a.fps - b.fps) < 0.01;
}

const cleanName = (name: string) => name.trim().slice(0, NAME_MAX);

interface PresetsState {
  presets: ExportPreset[];
  add(name: string, values: PresetValues): ExportPreset;
  update(id: string, values: Partial<PresetValues>): void;
  rename(id: string, name: string): void;
  remove(id: string): void;
}

const store = (presets: ExportPreset[]) => {
  try {
    writePref(EXPORT_PRESETS_KEY, JSON.stringify(presets));
  } catch {
    // storage failures leave the presets for this run
  }
};

export const useExportPresets = create<PresetsState>()((set, get) => {
  const change = (presets: ExportPreset[]) => {
    set({ presets });
    store(presets);
  };
  let loaded: ExportPreset[] = [];
  try {
    loaded = parseExportPresets(readPref(EXPORT_PRESETS_KEY));
  } catch {
    loaded = [];
  }
  return {
    presets: loaded,
    add(name, values) {
      const preset: ExportPreset = { ...values, id: newPresetId(), name: cleanName(name) || 'Preset' };
      change([...get().presets, preset]);
      return preset;
    },
    update(id, values) {
      change(get().presets.map((p) => (p.id === id ? { ...p, ...values } : p)));
    },
    rename(id, name) {
      const clean = cleanName(name);
      if (clean) change(get().presets.map((p) => (p.id === id ? { ...p, name: clean } : p)));
    },
    remove(id) {
      change(get().presets.filter((p) => p.id !== id));
    },
  };
});
