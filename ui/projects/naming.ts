// Project names and the paths derived from them.
import { baseName } from '../app/pathName';

const SUFFIX = '.overlay.json';
export const UNTITLED = 'Untitled project';
const NAME_LIMIT = 80;

function lastComponent(path: string): string {
  return baseName(path.replace(/[\\/]+$/, ''));
}

function parentOf(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const cut = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  return cut <= 0 ? '' : trimmed.slice(0, cut);
}

function withoutSuffix(name: string): string {
  return name.toLowerCase().endsWith(SUFFIX) ? name.slice(0, -SUFFIX.length) : name;
}

// Every run of separators becomes one "/", with none at the end.
export function normalizePath(path: string): string {
  const joined = path.replace(/[\\/]+/g, '/');
  return joined.length > 1 ? joined.replace(/\/$/, '') : joined;
}

// An untitled project in a folder of its own is called after the folder; a
// loose project file after its own stem. The projects folder is needed to
// tell the two apart; without it a file named after its folder counts as
// lying in its own folder.
export function projectDisplayName(name: string, path: string | null, projectsDir?: string | null): string {
  if (name && name !== UNTITLED) return name;
  if (!path) return UNTITLED;
  const stem = withoutSuffix(lastComponent(path));
  const folder = parentOf(path);
  const ownFolder = projectsDir
    ? normalizePath(parentOf(folder)) === normalizePath(projectsDir)
    : lastComponent(folder) === stem;
  return (ownFolder && lastComponent(folder)) || stem || UNTITLED;
}

export function summaryDisplayName(name: string, file: string, folder: string | null): string {
  if (name && name !== UNTITLED) return name;
  return (folder ? lastComponent(folder) : withoutSuffix(lastComponent(file))) || UNTITLED;
}

const FORBIDDEN = /[<>:"/\\|?*\u0000-\u001f]/g;

// Cuts at whole characters, so a pictograph at the limit is kept or dropped
// whole rather than leaving half a surrogate pair behind.
export function sanitizeProjectName(name: string): string {
  let text = name.replace(FORBIDDEN, ' ').replace(/\s+/g, ' ').trim();
  text = text.replace(/^\.+/, '').replace(/[. ]+$/, '');
  text = Array.from(text).slice(0, NAME_LIMIT).join('').trim();
  return text || UNTITLED;
}

export function joinPath(dir: string, name: string): string {
  const sep = dir.includes('\\') && !dir.includes('/') ? '\\' : '/';
  return dir.endsWith('/') || dir.endsWith('\\') ? dir + name : `${dir}${sep}${name}`;
}

export async function newProjectPathIn(dir: string, name: string, exists: (path: string) => Promise<boolean>): Promise<string> {
  const base = sanitizeProjectName(name);
  let folderName = base;
  for (let n = 2; await exists(joinPath(dir, folderName)); n++) folderName = `${base} ${n}`;
  return joinPath(joinPath(dir, folderName), folderName + SUFFIX);
}

export function thumbnailPathIn(projectPath: string, projectsDir: string | null): string | null {
  if (!projectsDir) return null;
  const path = normalizePath(projectPath);
  const folder = parentOf(path);
  if (!folder || normalizePath(parentOf(folder)) !== normalizePath(projectsDir)) return null;
  return `${folder}/thumbnail.jpg`;
}

// Whether `path` is `dir` or lies inside it, by whole components.
export function pathWithin(path: string, dir: string): boolean {
  const p = normalizePath(path);
  const d = normalizePath(dir);
  return p === d || p.startsWith(d.endsWith('/') ? d : d + '/');
}

export function fileName(path: string): string {
  return lastComponent(path);
}
