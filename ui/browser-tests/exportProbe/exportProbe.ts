// A page that runs the browser editor's export on a drawn test pattern, for
// the Chromium tests to drive and inspect.
import { putBrowserStore } from '../../app/browser/browserDb';
import { getBrowserFile, registerBrowserFile } from '../../app/browser/browserFiles';
import { browserFilePath } from '../../app/browser/browserPaths';
import { errorText } from '../../app/commandTypes';
import { DEFAULT_EXPORT_SETTINGS, type ExportSettings } from '../../app/store/exportPrefs';
import { exportBrowserCanvas } from '../../export/browser/exportBrowserCanvas';

interface Run {
  width: number;
  height: number;
  settings: Partial<ExportSettings>;
  outPath: string;
  source?: string;
  cancelAfter?: number;
  opaque?: boolean;
  noise?: boolean;
}

// Incompressible frames, to reach the size limits quickly.
function drawNoise(ctx: CanvasRenderingContext2D, w: number, h: number, i: number) {
  const image = ctx.createImageData(w, h);
  const words = new Uint32Array(image.data.buffer);
  let x = (i + 1) * 2654435761;
  for (let k = 0; k < words.length; k++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    words[k] = x | 0xff000000;
  }
  ctx.putImageData(image, 0, 0);
}

// A square moving across a transparent frame, half-transparent on the right.
function drawPattern(ctx: CanvasRenderingContext2D, w: number, h: number, i: number, opaque: boolean) {
  ctx.clearRect(0, 0, w, h);
  if (opaque) {
    ctx.fillStyle = '#203040';
    ctx.fillRect(0, 0, w, h);
  }
  ctx.fillStyle = '#ff2020';
  const s = Math.round(h / 4);
  ctx.fillRect((i * 8) % Math.max(1, w - s), Math.round(h / 8), s, s);
  ctx.fillStyle = 'rgba(32, 224, 32, 0.5)';
  ctx.fillRect(Math.round(w / 2), Math.round(h / 2), Math.round(w / 2), Math.round(h / 2));
}

const probe = {
  async run(r: Run) {
    const canvas = document.createElement('canvas');
    canvas.width = r.width;
    canvas.height = r.height;
    const ctx = canvas.getContext('2d')!;
    const reports: [number, number, string][] = [];
    let drawn = 0;
    const started = performance.now();
    try {
      const result = await exportBrowserCanvas({
        canvas,
        settings: { ...DEFAULT_EXPORT_SETTINGS, ...r.settings },
        outPath: r.outPath,
        source: r.source ?? null,
        draw: (_t, i) => {
          drawn = i + 1;
          if (r.noise) drawNoise(ctx, r.width, r.height, i);
          else drawPattern(ctx, r.width, r.height, i, r.opaque ?? false);
        },
        cancelled: () => r.cancelAfter !== undefined && drawn >= r.cancelAfter,
        progress: (done, total, diag) => reports.push([done, total, diag]),
      });
      return { ok: true, result, reports, ms: performance.now() - started };
    } catch (error) {
      return { ok: false, error: errorText(error), reports };
    }
  },
  // The origin-private folder stands in for one the user picked.
  async privateFolder() {
    const root = await navigator.storage.getDirectory();
    const name = `out-${crypto.randomUUID()}`;
    const dir = await root.getDirectoryHandle(name, { create: true });
    const path = `/directory/${crypto.randomUUID()}`;
    await putBrowserStore(`dir:${path}`, dir);
    return path;
  },
  filePath: browserFilePath,
  async listFolder(path: string) {
    const { browserStore } = await import('../../app/browser/browserDb');
    const dir = await browserStore<FileSystemDirectoryHandle>(`dir:${path}`);
    const names: string[] = [];
    for await (const key of (dir as unknown as { keys(): AsyncIterable<string> }).keys()) names.push(key);
    return names.sort();
  },
  async readBase64(path: string) {
    const bytes = new Uint8Array(await (await getBrowserFile(path)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode(...bytes.subarray(i, i + 32768));
    return btoa(text);
  },
  async dropFetched(url: string, name: string) {
    const blob = await (await fetch(url)).blob();
    return registerBrowserFile(new File([blob], name));
  },
};

(window as unknown as { exportProbe: typeof probe }).exportProbe = probe;
document.title = 'export probe ready';
