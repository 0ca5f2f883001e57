// PNG frames in the browser: one file per frame into a picked folder, or one
// stored ZIP when the output can only be downloaded.
import { Zip, ZipPassThrough } from 'fflate';
import { browserFilePath } from '../../app/browser/browserPaths';
import { writeBrowserBlob } from '../../app/browser/browserFiles';
import { BROWSER_DOWNLOAD_LIMIT, pngDigits, trimPrefix } from './browserExportPlan';
import { type BrowserExportOptions, type BrowserExportResult, type ExportCanvas, yieldToPage } from './exportTypes';

export const ZIP_TOO_BIG = 'PNG ZIP exceeded 512 MiB. Choose a local output folder in Chrome or Edge.';
const PNG_FAILED = 'PNG encoding failed';
const PNG_DIAG = 'PNG · browser canvas encoder';

async function encodePng(canvas: ExportCanvas): Promise<Blob> {
  let blob: Blob | null = null;
  try {
    if ('convertToBlob' in canvas) blob = await canvas.convertToBlob({ type: 'image/png' });
    else blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  } catch {
    blob = null;
  }
  if (!blob) throw new Error(PNG_FAILED);
  return blob;
}

class CollectedZip {
  private chunks: Uint8Array[] = [];
  private bytes = 0;
  private failure: Error | null = null;
  readonly zip: Zip;

  constructor(limit: number) {
    this.zip = new Zip((error, chunk, final) => {
      if (error) this.failure ??= error;
      if (!chunk?.length) return void final;
      this.bytes += chunk.length;
      if (this.bytes > limit) {
        this.failure ??= new Error(ZIP_TOO_BIG);
        this.chunks = [];
        return;
      }
      this.chunks.push(chunk);
    });
  }

  add(name: string, data: Uint8Array): void {
    const entry = new ZipPassThrough(name);
    this.zip.add(entry);
    entry.push(data, true);
    this.check();
  }

  check(): void {
    if (this.failure) throw this.failure;
  }

  finish(): Blob {
    this.zip.end();
    this.check();
    return new Blob(this.chunks as Uint8Array<ArrayBuffer>[], { type: 'application/zip' });
  }
}

export async function exportBrowserPng(options: BrowserExportOptions, frames: number): Promise<BrowserExportResult> {
  const { canvas, settings, draw, cancelled, progress } = options;
  const digits = pngDigits(frames);
  const archivePath = browserFilePath(settings.outputDir, `${trimPrefix(settings.filePrefix)}.zip`);
  const downloadMode = settings.outputDir.startsWith('/downloads');
  const archive = downloadMode ? new CollectedZip(BROWSER_DOWNLOAD_LIMIT) : null;
  let done = 0;
  try {
    progress(0, frames, PNG_DIAG);
    for (let i = 0; i < frames && !cancelled(); i++) {
      await draw(settings.inSec + i / settings.fps, i);
      const png = await encodePng(canvas);
      const name = `${settings.filePrefix}${String(i + 1).padStart(digits, '0')}.png`;
      if (archive) archive.add(name, new Uint8Array(await png.arrayBuffer()));
      else await writeBrowserBlob(browserFilePath(settings.outputDir, name), png);
      done = i + 1;
      progress(done, frames, PNG_DIAG);
      await yieldToPage();
    }
    const wasCancelled = done < frames;
    if (archive && !wasCancelled) await writeBrowserBlob(archivePath, archive.finish());
    // A cancelled download drops the archive, so nothing of it was written.
    return {
      framesWritten: archive && wasCancelled ? 0 : done,
      cancelled: wasCancelled,
      outputDir: archive ? archivePath : settings.outputDir,
    };
  } finally {
    archive?.zip.terminate();
  }
}
