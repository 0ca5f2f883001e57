// A folder handle backed by a real folder on disk, for tests in which another
// process (the bridge under a Lua host) reads and writes the same files.
// Writes land on close, as a browser's writable stream commits them.
import { mkdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const notFound = (name: string) => new DOMException(`${name} not found`, 'NotFoundError');

async function kindOf(path: string): Promise<'file' | 'directory' | null> {
  try {
    return (await stat(path)).isDirectory() ? 'directory' : 'file';
  } catch {
    return null;
  }
}

export class DiskFileHandle {
  readonly kind = 'file';
  constructor(readonly name: string, readonly path: string) {}

  async getFile(): Promise<File> {
    try {
      return new File([await readFile(this.path)], this.name);
    } catch {
      throw notFound(this.name);
    }
  }

  async createWritable() {
    const parts: (string | Blob)[] = [];
    let done = false;
    return {
      write: async (data: string | Blob) => {
        if (done) throw new TypeError('stream closed');
        parts.push(data);
      },
      close: async () => {
        done = true;
        await writeFile(this.path, Buffer.from(await new Blob(parts).arrayBuffer()));
      },
      abort: async () => {
        done = true;
      },
    };
  }
}

export class DiskDirectoryHandle {
  readonly kind = 'directory';
  constructor(readonly name: string, readonly path: string) {}

  async isSameEntry(other: { path?: string }): Promise<boolean> {
    return other.path === this.path;
  }

  async getFileHandle(name: string, o: { create?: boolean } = {}): Promise<DiskFileHandle> {
    const path = join(this.path, name);
    const kind = await kindOf(path);
    if (kind === 'directory') throw new DOMException(name, 'TypeMismatchError');
    if (kind === null) {
      if (!o.create || (await kindOf(this.path)) !== 'directory') throw notFound(name);
      await writeFile(path, '');
    }
    return new DiskFileHandle(name, path);
  }

  async getDirectoryHandle(name: string, o: { create?: boolean } = {}): Promise<DiskDirectoryHandle> {
    const path = join(this.path, name);
    const kind = await kindOf(path);
    if (kind === 'file') throw new DOMException(name, 'TypeMismatchError');
    if (kind === null) {
      if (!o.create || (await kindOf(this.path)) !== 'directory') throw notFound(name);
      await mkdir(path);
    }
    return new DiskDirectoryHandle(name, path);
  }

  async removeEntry(name: string): Promise<void> {
    const path = join(this.path, name);
    if ((await kindOf(path)) === null) throw notFound(name);
    await rm(path, { recursive: true });
  }
}
