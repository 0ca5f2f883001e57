#!/usr/bin/env node
// Builds the "/ffmpeg/" folder a site serving the browser editor provides for
// the WebAssembly encoder: the worker and its imports, the core script, the
// module split into parts, and the manifest naming the parts. It is for tests
// and local servers; the executable never carries it.
//
//   node scripts/build-ffmpeg-folder.mjs OUT_DIR [--part-bytes N]
//   node scripts/build-ffmpeg-folder.mjs --pin      rewrites the pinned digests
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const modules = join(root, 'ui', 'node_modules', '@ffmpeg');
const wrapper = join(modules, 'ffmpeg', 'dist', 'esm');
const core = join(modules, 'core', 'dist', 'esm');
const SCRIPTS = [
  ['worker.js', join(wrapper, 'worker.js')],
  ['const.js', join(wrapper, 'const.js')],
  ['errors.js', join(wrapper, 'errors.js')],
  ['ffmpeg-core.js', join(core, 'ffmpeg-core.js')],
];
const WASM = join(core, 'ffmpeg-core.wasm');
const DEFAULT_PART_BYTES = 8 << 20;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function pin() {
  const pins = Object.fromEntries(SCRIPTS.map(([name, from]) => [name, sha256(readFileSync(from))]));
  pins['ffmpeg-core.wasm'] = sha256(readFileSync(WASM));
  const body = Object.entries(pins).map(([k, v]) => `  '${k}': '${v}',`).join('\n');
  const out = join(root, 'ui', 'export', 'browser', 'wasmPins.ts');
  writeFileSync(out, `// Written by scripts/build-ffmpeg-folder.mjs --pin from the installed encoder packages.\nexport const WASM_PINS = {\n${body}\n} as const;\n`);
  console.log(`pinned ${Object.keys(pins).length} files in ${out}`);
}

export function buildFfmpegFolder(outDir, partBytes = DEFAULT_PART_BYTES) {
  rmSync(outDir, { recursive: true, force: true });
  mkdirSync(outDir, { recursive: true });
  for (const [name, from] of SCRIPTS) copyFileSync(from, join(outDir, name));
  const wasm = readFileSync(WASM);
  const parts = [];
  for (let at = 0, i = 0; at < wasm.length; at += partBytes, i++) {
    const name = `ffmpeg-core.wasm.${i}`;
    writeFileSync(join(outDir, name), wasm.subarray(at, at + partBytes));
    parts.push(name);
  }
  writeFileSync(join(outDir, 'ffmpeg-core.wasm.json'), `${JSON.stringify({ parts })}\n`);
  return parts;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  if (args[0] === '--pin') pin();
  else if (!args[0]) {
    console.error('usage: build-ffmpeg-folder.mjs OUT_DIR [--part-bytes N] | --pin');
    process.exit(2);
  } else {
    const i = args.indexOf('--part-bytes');
    const parts = buildFfmpegFolder(resolve(args[0]), i >= 0 ? Number(args[i + 1]) : DEFAULT_PART_BYTES);
    console.log(`wrote ${args[0]} (${parts.length} parts)`);
  }
}
