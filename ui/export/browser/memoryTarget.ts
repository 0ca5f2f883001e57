// A file built in page memory for a download, refused as soon as a write
// would carry it past the download limit.
import { BROWSER_DOWNLOAD_LIMIT } from './browserExportPlan';

export const DOWNLOAD_TOO_BIG =
  'Download exceeded 512 MiB. Choose a local output folder in Chrome or Edge for streaming exports.';

interface PositionedChunk {
  type: 'write';
  data: Uint8Array;
  position: number;
}

export class CappedMemoryFile {
  private bytes = new Uint8Array(0);
  private used = 0;
  failure: Error | null = null;
  readonly stream: WritableStream<PositionedChunk>;

  constructor(readonly limit = BROWSER_DOWNLOAD_LIMIT) {
    this.stream = new WritableStream<PositionedChunk>({ write: (chunk) => this.write(chunk.data, chunk.position) });
  }

  get size(): number {
    return this.used;
  }

  write(data: Uint8Array, position: number): void {
    const end = position + data.byteLength;
    if (end > this.limit) {
      this.failure ??= new Error(DOWNLOAD_TOO_BIG);
      throw this.failure;
    }
    if (end > this.bytes.byteLength) {
      const grown = new Uint8Array(Math.min(this.limit, Math.max(end, this.bytes.byteLength * 2, 1 << 20)));
      grown.set(this.bytes.subarray(0, this.used));
      this.bytes = grown;
    }
    this.bytes.set(data, position);
    this.used = Math.max(this.used, end);
  }

  blob(type: string): Blob {
    return new Blob([this.bytes.subarray(0, this.used)], { type });
  }
}
