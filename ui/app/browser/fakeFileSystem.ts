// In-memory stand-ins for the browser's file and folder handles, for tests.
let nextId = 1;

function notFound(name: string): DOMException {
  return new DOMException(`${name} not found`, 'NotFoundError');
}

export class FakeFileHandle {
  readonly kind = 'file';
  readonly id = nextId++;
  written: Blob[] = [];
  constructor(
    readonly name: string,
    public file: File,
  ) {}
  async getFile(): Promise<File> {
    return this.file;
  }
  async isSameEntry(other: { id?: number }): Promise<boolean> {
    return other.id === this.id;
  }
  async createWritable() {
    const parts: Blob[] = [];
    return {
      write: async (b: Blob) => void parts.push(b),
      close: async () => {
        this.file = new File(parts, this.name);
        this.written = parts;
      },
      abort: async () => undefined,
    };
  }
}

export class FakeDirectoryHandle {
  readonly kind = 'directory';
  id = nextId++;
  readonly children = new Map<string, FakeFileHandle | FakeDirectoryHandle>();
  touched = 0;
  constructor(readonly name: string) {}
  async isSameEntry(other: { id?: number }): Promise<boolean> {
    return other.id === this.id;
  }
  async getDirectoryHandle(name: string, o: { create?: boolean } = {}): Promise<FakeDirectoryHandle> {
    this.touched++;
    let child = this.children.get(name);
    if (!child && o.create) this.children.set(name, (child = new FakeDirectoryHandle(name)));
    if (!(child instanceof FakeDirectoryHandle)) throw notFound(name);
    return child;
  }
  async getFileHandle(name: string, o: { create?: boolean } = {}): Promise<FakeFileHandle> {
    this.touched++;
    let child = this.children.get(name);
    if (!child && o.create) this.children.set(name, (child = new FakeFileHandle(name, new File([], name))));
    if (!(child instanceof FakeFileHandle)) throw notFound(name);
    return child;
  }
  async removeEntry(name: string): Promise<void> {
    this.touched++;
    if (!this.children.delete(name)) throw notFound(name);
  }
  async *values() {
    yield* this.children.values();
  }
  addFile(name: string, text: string, lastModified = 1000): FakeFileHandle {
    const handle = new FakeFileHandle(name, new File([text], name, { lastModified }));
    this.children.set(name, handle);
    return handle;
  }
}

// Browsers store files and handles in IndexedDB as themselves; Node's clone
// would turn them into plain blobs or refuse them.
export function keepHandlesInClones(): void {
  const original = globalThis.structuredClone;
  globalThis.structuredClone = ((value: unknown, options?: StructuredSerializeOptions) => {
    const keep = (v: unknown) => v instanceof Blob || v instanceof FakeFileHandle || v instanceof FakeDirectoryHandle;
    if (keep(value)) return value;
    if (value && typeof value === 'object' && Object.values(value).some(keep)) return { ...(value as object) };
    return original(value, options);
  }) as typeof structuredClone;
}
