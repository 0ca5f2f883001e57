// Pseudo paths stand for the files and folders the browser lets the editor
// keep; the rest of the interface passes them around like desktop paths.
import { baseName } from '../pathName';

export const DOWNLOADS_PATH = '/downloads';
const PSEUDO_PREFIXES = ['/browser/', '/save/', '/directory/'];

export function isBrowserPseudoPath(path: string): boolean {
  return PSEUDO_PREFIXES.some((p) => path.startsWith(p)) || path === DOWNLOADS_PATH || path.startsWith(DOWNLOADS_PATH + '/');
}

export function newUuid(): string {
  return crypto.randomUUID();
}

export function browserFilePath(folder: string, name: string): string {
  return `${folder.replace(/\/+$/, '')}/${encodeURIComponent(name)}`;
}

export function browserPathName(path: string): string {
  const last = baseName(path);
  let name = last;
  if (isBrowserPseudoPath(path)) {
    try {
      name = decodeURIComponent(last);
    } catch {
      name = last;
    }
  }
  return name || 'export';
}

export const INVALID_OUTPUT_PATH = 'Invalid browser output path.';

export interface DirectoryPathParts {
  folder: string;
  segments: string[];
}

export function isDirectoryPath(path: string): boolean {
  return path.startsWith('/directory/');
}

// Splits a "/directory/<uuid>/a/b" path into its picked folder and the decoded
// names below it; refuses anything that could leave the picked folder.
export function splitDirectoryPath(path: string): DirectoryPathParts {
  const parts = path.split('/');
  const folder = parts.slice(0, 3).join('/');
  const raw = parts.slice(3);
  let segments: string[];
  try {
    segments = raw.map((s) => decodeURIComponent(s));
  } catch {
    throw new Error(INVALID_OUTPUT_PATH);
  }
  const bad = (s: string) => s === '' || s === '.' || s === '..' || /[/\\\0]/.test(s);
  if (segments.length === 0 || segments.some(bad)) throw new Error(INVALID_OUTPUT_PATH);
  return { folder, segments };
}

export function directoryFolderOf(path: string): string {
  return path.split('/').slice(0, 3).join('/');
}
