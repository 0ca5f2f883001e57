// A loopback site for the browser export tests: the export probe page, the
// "/ffmpeg/" folder the serving site provides, and generated clips.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { buildFfmpegFolder } from '../../scripts/build-ffmpeg-folder.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json', '.wasm': 'application/wasm' };

export function serveFile(root, rel, res) {
  const file = normalize(join(root, rel));
  if (!file.startsWith(root)) return false;
  try {
    const target = statSync(file).isDirectory() ? join(file, 'index.html') : file;
    const body = readFileSync(target);
    res.writeHead(200, { 'Content-Type': TYPES[extname(target)] ?? 'application/octet-stream' });
    res.end(body);
    return true;
  } catch {
    return false;
  }
}

export async function startExportServer() {
  const work = mkdtempSync(join(tmpdir(), 'tl-export-site-'));
  const pageDir = join(work, 'page');
  const ffmpegDir = join(work, 'ffmpeg');
  const clips = join(work, 'clips');
  await build({
    root: join(here, 'exportProbe'),
    configFile: false,
    base: '/export-probe/',
    logLevel: 'error',
    build: { outDir: pageDir, emptyOutDir: true, target: 'es2022', chunkSizeWarningLimit: 8192 },
  });
  buildFfmpegFolder(ffmpegDir);
  // Replacements of "/ffmpeg/" files: a text body, or null for a missing file.
  const overrides = new Map();
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    let served = false;
    if (path.startsWith('/export-probe/')) served = serveFile(pageDir, path.slice('/export-probe/'.length), res);
    else if (path.startsWith('/ffmpeg/')) {
      const name = path.slice('/ffmpeg/'.length);
      if (overrides.has(name)) {
        const body = overrides.get(name);
        if (body !== null) {
          res.writeHead(200, { 'Content-Type': TYPES[extname(name)] ?? 'application/octet-stream' });
          res.end(body);
          served = true;
        }
      } else served = serveFile(ffmpegDir, name, res);
    } else if (path.startsWith('/clips/')) served = serveFile(clips, path.slice('/clips/'.length), res);
    if (!served) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    clips,
    work,
    override(name, body) {
      overrides.set(name, body);
    },
    restore() {
      overrides.clear();
    },
    close() {
      server.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

export const ffmpegFolderOf = (site) => resolve(site.work, 'ffmpeg');
