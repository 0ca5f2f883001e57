// The browser editor's export speed in Debian's Chromium at 1080p30: the
// WebCodecs roads (MP4, WebM with alpha) and the WebAssembly ProRes road,
// streamed into an origin-private folder. Each road runs RUNS times; the
// median fps is printed, and for ProRes the ratio to native ffmpeg with the
// same arguments (one thread) on the same picture as raw frames read from a file.
// Run: node bench/export/browser-export.mjs   (RUNS, FRAMES, WASM_FRAMES to change the counts)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const ROOT = resolve(import.meta.dirname, '../..');
const ui = createRequire(join(ROOT, 'ui', 'package.json'));
const { chromium } = ui('playwright-core');
const { startExportServer } = await import(join(ROOT, 'ui/browser-tests/exportServer.mjs'));

const RUNS = Number(process.env.RUNS ?? 3);
const FRAMES = Number(process.env.FRAMES ?? 150);
const WASM_FRAMES = Number(process.env.WASM_FRAMES ?? 32);
const W = 1920;
const H = 1080;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const site = await startExportServer();
const profile = mkdtempSync(join(tmpdir(), 'tl-bench-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic'],
});
const page = await context.newPage();
await page.goto(`${site.origin}/export-probe/`);
await page.waitForFunction(() => document.title === 'export probe ready');

async function road(format, frames) {
  const fps = [];
  let diag = '';
  for (let i = 0; i < RUNS; i++) {
    const dir = await page.evaluate(() => window.exportProbe.privateFolder());
    const out = await page.evaluate(([d, f]) => window.exportProbe.filePath(d, `bench.${f}`), [dir, format]);
    const r = await page.evaluate((job) => window.exportProbe.run(job), {
      width: W, height: H, outPath: out, settings: { format, fps: 30, inSec: 0, outSec: frames / 30, gpu: true },
    });
    if (!r.ok) throw new Error(`${format}: ${r.error}`);
    diag = r.reports[0][2];
    fps.push(frames / (r.ms / 1000));
  }
  return { fps: median(fps), runs: fps.map((v) => v.toFixed(1)).join(', '), diag };
}

function nativeProres(frames) {
  const dir = mkdtempSync(join(tmpdir(), 'tl-bench-raw-'));
  try {
    const raw = join(dir, 'frames.rgba');
    // The page's test picture: a red square and a half-transparent green quarter on a transparent frame.
    const s = Math.round(H / 4);
    const picture = `color=c=black@0:s=${W}x${H}:r=30,format=rgba,drawbox=x=0:y=${Math.round(H / 8)}:w=${s}:h=${s}:color=0xff2020@1:t=fill,`
      + `drawbox=x=${W / 2}:y=${H / 2}:w=${W / 2}:h=${H / 2}:color=0x20e020@0.5:t=fill`;
    execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', picture, '-frames:v', String(frames), '-pix_fmt', 'rgba',
      '-f', 'rawvideo', '-y', raw]);
    const times = [];
    for (let i = 0; i < RUNS; i++) {
      const started = performance.now();
      execFileSync('ffmpeg', ['-hide_banner', '-v', 'error', '-y', '-f', 'rawvideo', '-pixel_format', 'rgba', '-video_size', `${W}x${H}`,
        '-framerate', '30', '-i', raw, '-frames:v', String(frames), '-an', '-threads', '1', '-c:v', 'prores_ks', '-profile:v', '4',
        '-pix_fmt', 'yuva444p10le', '-alpha_bits', '16', join(dir, 'out.mov')]);
      times.push(frames / ((performance.now() - started) / 1000));
    }
    return median(times);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

try {
  const lines = [];
  const mp4 = await road('mp4', FRAMES);
  lines.push(`mp4  ${mp4.diag}: ${mp4.fps.toFixed(1)} fps (runs ${mp4.runs})`);
  const webm = await road('webm', FRAMES);
  lines.push(`webm ${webm.diag} (alpha kept): ${webm.fps.toFixed(1)} fps (runs ${webm.runs})`);
  const mov = await road('mov', WASM_FRAMES);
  const native = nativeProres(WASM_FRAMES);
  lines.push(`mov  ${mov.diag}: ${mov.fps.toFixed(2)} fps (runs ${mov.runs}); native ffmpeg, one thread: ${native.toFixed(2)} fps; ratio ${(mov.fps / native).toFixed(2)}`);
  const text = `browser export at ${W}x${H}30, ${new Date().toISOString()}\n${lines.join('\n')}\n`;
  console.log(text);
  if (process.env.BENCH_OUT) writeFileSync(process.env.BENCH_OUT, text);
} finally {
  await context.close();
  site.close();
  rmSync(profile, { recursive: true, force: true });
}
