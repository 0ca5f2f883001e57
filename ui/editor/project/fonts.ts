// The project's custom fonts: one page-wide list of loaded families and the
// file each came from.
import { readBinaryFile } from '../../app/commands';
import type { Gauge, ProjectSettings } from '../../app/store';
import { baseName } from '../../app/pathName';

interface LoadedFont {
  path: string;
  digest: string;
}

const loaded = new Map<string, LoadedFont>();
const cacheClearers = new Set<() => void>();

// Text measurement caches elsewhere register here; a new face changes widths.
export function onFontLoaded(clear: () => void): () => void {
  cacheClearers.add(clear);
  return () => cacheClearers.delete(clear);
}

export function loadedFontFamilies(): string[] {
  return [...loaded.keys()];
}

export function fontPathOf(family: string): string | undefined {
  return loaded.get(family)?.path;
}

function decodedBaseName(path: string): string {
  let name = baseName(path);
  // Browser pseudo paths carry encoded names.
  if (path.startsWith('browser:')) {
    try {
      name = decodeURIComponent(name);
    } catch {
      // keep it as it is
    }
  }
  return name;
}

export function fontFamilyFromPath(path: string): string {
  return decodedBaseName(path).replace(/\.(ttf|otf|woff2?)$/i, '').replace(/\.$/, '');
}

async function digestOf(bytes: ArrayBuffer): Promise<string> {
  if (typeof crypto !== 'undefined' && crypto.subtle) {
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('');
  }
  let h = 2166136261;
  for (const b of new Uint8Array(bytes)) h = Math.imul(h ^ b, 16777619);
  return `${bytes.byteLength}:${h >>> 0}`;
}

export interface FontBackend {
  read(path: string): Promise<ArrayBuffer>;
  register(family: string, bytes: ArrayBuffer): Promise<void>;
}

const pageBackend: FontBackend = {
  read: readBinaryFile,
  async register(family, bytes) {
    const face = new FontFace(family, bytes);
    await face.load();
    document.fonts.add(face);
  },
};

// Returns the family under which the font is drawn. A second file of the same
// name but other content gets a family of its own ("Name 2"), so it never
// silently draws as the first one.
export async function loadFontFile(path: string, backend: FontBackend = pageBackend): Promise<string> {
  const name = fontFamilyFromPath(path);
  const known = loaded.get(name);
  if (known && known.path === path) return name;
  const bytes = await backend.read(path);
  const digest = await digestOf(bytes);
  let family = name;
  for (let n = 2; loaded.has(family); n++) {
    if (loaded.get(family)!.digest === digest) return family;
    family = `${name} ${n}`;
  }
  await backend.register(family, bytes);
  loaded.set(family, { path, digest });
  for (const clear of cacheClearers) clear();
  return family;
}

export function usedFontPaths(value: unknown): string[] {
  const text = JSON.stringify(value) ?? '';
  const out: string[] = [];
  for (const [family, font] of loaded) {
    if (text.includes(JSON.stringify(family)) && !out.includes(font.path)) out.push(font.path);
  }
  return out;
}

export function withFontPaths(project: ProjectSettings, gauges: readonly Gauge[]): ProjectSettings {
  const listed = project.fontPaths ?? [];
  const extra = usedFontPaths([project.look, project.defaults, gauges]).filter((p) => !listed.includes(p));
  return extra.length ? { ...project, fontPaths: [...listed, ...extra] } : project;
}

export function forgetLoadedFontsForTests(): void {
  loaded.clear();
}
