// The last component of a path, for either separator: the shell hands over
// native paths and the browser editor its own pseudo paths.
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}
