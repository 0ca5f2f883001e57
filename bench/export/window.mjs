// Export speed in the real window against ffmpeg alone (run under a display:
// xvfb-run -a -s "-screen 0 1920x1080x24" node bench/export/window.mjs).
// A 10-gauge overlay at 1080p30 (and mp4 and png at 4K) is exported through
// the driver; a wrapper in front of ffmpeg records its arguments and, in one
// capture pass, the raw frames it was sent. farm-bench then times, pair by
// pair, one export in the window (A) against the same ffmpeg arguments reading
// those frames from a file (B). PNG has no ffmpeg: its fps is reported alone.
// FRAMES (default 150) sets the length, RUNS (default 3) the pairs; FORMATS and
// WIDTHS (comma lists) pick cases. Per frame, render and read-back are the main
// thread busy, send wait the main thread idle behind the sends, and the rest of
// the wall time (preloads, session start, the last sends, the event loop) is
// "outside"; compression wait and invoke run beside rendering on the send chain.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { FIXTURES, startSession } from '../../tests/e2e/driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const FRAMES = Number(process.env.FRAMES ?? 150);
const RUNS = Number(process.env.RUNS ?? 3);
const work = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'tl-bench-export-'));
const out = join(work, 'out');
const raw = join(work, 'frames.rgba');
const argsFile = join(work, 'ffmpeg-args');
const capture = join(work, 'capture');
const real = execFileSync('sh', ['-c', 'command -v ffmpeg']).toString().trim();
const wrapper = join(work, 'ffmpeg');
writeFileSync(wrapper, `#!/bin/sh
for a in "$@"; do [ "$a" = rawvideo ] && printf '%s\\0' "$@" > '${argsFile}'; done
if [ -f '${capture}' ]; then tee '${raw}' | '${real}' "$@"; exit $?; fi
exec '${real}' "$@"
`);
chmodSync(wrapper, 0o755);
execFileSync('mkdir', ['-p', out]);

const FIT = join(FIXTURES, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
const SETUP = `
  const { invoke, store, gauges } = window.__tessaloomAutomation;
  const [fit, w, h, frames, video] = args;
  const st = store.getState();
  st.resetProject();
  const track = await invoke('parse_telemetry', { path: fit });
  st.addSource({ id: 'src_bench', filePath: fit, track, offsetSec: -3000, stretch: 1 });
  const kinds = ['speedometer', 'heartRate', 'power', 'cadence', 'altitude', 'distance', 'temperature', 'slope', 'elevationGain', 'pace'];
  st.setGauges(kinds.map((kind, i) => gauges.createGauge(kind, 'metric', { variant: 'mini', x: 0.03 + (i % 4) * 0.24, y: 0.05 + Math.floor(i / 4) * 0.3 })));
  st.setProject({ resolution: { width: w, height: h }, fps: 30, ...(video ? { videoPath: video } : {}) });
  st.setExportSettings({ width: w, height: h, fps: 30, inSec: 10, outSec: 10 + frames / 30 });
  return store.getState().gauges.length;`;

const loadNow = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function farmBench(a, b) {
  const text = execFileSync('farm-bench', ['-n', String(RUNS), '--warmup', '0', '--timeout', '1200', '--vs', b, '--', ...a],
    { encoding: 'utf8', maxBuffer: 1 << 24 });
  return text;
}

const clip = join(work, 'clip.mp4');
execFileSync(real, ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=s=1920x1080:r=30:d=20', '-c:v', 'libx264', '-preset', 'veryfast', '-pix_fmt', 'yuv420p', clip]);

const session = await startSession({ env: { TESSALOOM_FFMPEG: wrapper } });
const cases = [
  ['mp4', 1920, 1080], ['mov', 1920, 1080], ['webm', 1920, 1080], ['burn', 1920, 1080], ['png', 1920, 1080],
  ['mp4', 3840, 2160], ['png', 3840, 2160],
];
const only = process.env.FORMATS?.split(',');
const widths = process.env.WIDTHS?.split(',').map(Number);
try {
  for (const [format, w, h] of cases.filter(([f, w]) => (!only || only.includes(f)) && (!widths || widths.includes(w)))) {
    const ready = await session.run(SETUP, FIT, w, h, FRAMES, format === 'burn' ? clip : null);
    if (ready.thrown) throw new Error(ready.thrown);
    const log = join(work, `${format}-${w}.jsonl`);
    const once = ['node', join(here, 'exportOnce.mjs'), session.base, session.id, format, out, log];
    let line = `${format} ${w}×${h}, ${FRAMES} frames`;
    if (format === 'png') {
      for (let r = 0; r < RUNS; r++) execFileSync(once[0], once.slice(1));
    } else {
      writeFileSync(capture, '');
      execFileSync(once[0], once.slice(1));
      unlinkSync(capture);
      const args = readFileSync(argsFile, 'utf8').split('\0').filter(Boolean);
      const i = args.indexOf('-i');
      args[i + 1] = raw;
      args[args.length - 1] = join(work, `alone.${format === 'burn' ? 'mp4' : format}`);
      const quoted = args.map((a) => `'${a.replace(/'/g, `'\\''`)}'`).join(' ');
      const report = farmBench(once, `sh -c "exec '${real}' ${quoted.replace(/"/g, '\\"')}"`);
      const ratio = /ratio[^\n]*/i.exec(report)?.[0] ?? report.split('\n').slice(-4).join(' | ');
      line += `\n  farm-bench: ${report.trim().split('\n').join('\n  ')}`;
      line += `\n  (ratio line: ${ratio})`;
    }
    const runs = readFileSync(log, 'utf8').trim().split('\n').map((l) => JSON.parse(l)).slice(format === 'png' ? 0 : 1);
    const per = (k) => median(runs.map((r) => r.timing[k] / r.frames)).toFixed(1);
    const fps = median(runs.map((r) => r.frames / (r.ms / 1000)));
    const outside = median(runs.map((r) => (r.ms - r.timing.render - r.timing.readback - r.timing.encodeWait) / r.frames)).toFixed(1);
    line += `\n  window: ${fps.toFixed(1)} fps (median of ${runs.length}) · per frame: render ${per('render')}, readback ${per('readback')}, `
      + `send wait ${per('encodeWait')}, compression wait ${per('compressWait')}, invoke ${per('invoke')}, outside ${outside} ms · load ${loadNow()} · last diag: ${runs.at(-1).diag}`;
    console.log(line);
    for (const f of readdirSync(out)) rmSync(join(out, f), { force: true });
  }
  const shot = await session.run(`
    const { store } = window.__tessaloomAutomation;
    store.getState().setExportSettings({ format: 'mov', outputDir: args[0] });
    store.getState().setExportOpen(true);
    await new Promise((r) => setTimeout(r, 800));
    return true;`, out);
  if (!shot.thrown) writeFileSync(join(work, '..', 'tl-export-panel.png'), Buffer.from(await session.screenshot(), 'base64'));
} finally {
  await session.close();
  rmSync(work, { recursive: true, force: true });
}
