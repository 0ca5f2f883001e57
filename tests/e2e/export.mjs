// End-to-end export in the real window: the panel started like a user would,
// real ffmpeg, outputs checked with ffprobe and decoded frames; and a fake
// ffmpeg that fails mid-export in a session of its own.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { FIXTURES, startSession } from './driver.mjs';
import { enterEditor } from './enterEditor.mjs';

const FIT = join(FIXTURES, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
const W = 320;
const H = 180;

function probe(path) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', path]).toString();
  return JSON.parse(out).streams[0];
}

// One decoded frame as RGBA bytes.
function decodeFrame(path, index = 0) {
  return execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', `select=eq(n\\,${index})`, '-frames:v', '1',
    '-f', 'rawvideo', '-pix_fmt', 'rgba', '-'], { maxBuffer: 1 << 26 });
}

// A project of four gauges over the FIT file, 320×180, in- and out-point
// around a stretch of riding.
const SETUP = `
  const { invoke, store, gauges } = window.__tessaloomAutomation;
  const [fit, w, h, inPoint, outPoint, video] = args;
  const st = store.getState();
  st.resetProject();
  const track = await invoke('parse_telemetry', { path: fit });
  st.addSource({ id: 'src_e2e', filePath: fit, track, offsetSec: -3000, stretch: 1 });
  const kinds = ['speedometer', 'heartRate', 'power', 'cadence'];
  st.setGauges(kinds.map((kind, i) => gauges.createGauge(kind, 'metric', { variant: 'mini', x: 0.05 + (i % 2) * 0.5, y: 0.1 + Math.floor(i / 2) * 0.45 })));
  st.setProject({ resolution: { width: w, height: h }, fps: 30, inPoint, outPoint, ...(video ? { videoPath: video } : {}) });
  st.setExportSettings({ width: w, height: h, fps: 30 });
  return { duration: store.getState().duration, gauges: store.getState().gauges.length };`;

// Opens the panel with the given settings, presses the main button (and
// "Replace" when asked) and waits for the outcome card.
const EXPORT = `
  const { store } = window.__tessaloomAutomation;
  const [settings, cancelAfter] = args;
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  store.getState().setExportSettings(settings);
  store.getState().setExportOpen(true);
  for (let i = 0; i < 50 && !button('Export overlay') && !button('Export video'); i++) await sleep(50);
  await sleep(300);
  const blockers = [...document.querySelectorAll('.export-blockers li span')].map((e) => e.textContent);
  if (blockers.length) return { blockers };
  const main = document.querySelector('.export-foot .is-primary');
  const label = main.textContent;
  main.click();
  await sleep(400);
  if (button('Replace')) button('Replace').click();
  let cancelled = false;
  for (let i = 0; i < 2400; i++) {
    const ex = store.getState().exporting;
    if (cancelAfter && !cancelled && ex.active && ex.frame >= cancelAfter) {
      const expand = button('Expand');
      expand?.click();
      await sleep(50);
      button('Cancel export').click();
      cancelled = true;
    }
    const card = document.querySelector('.export-card:not(.is-running)');
    if (card && !ex.active) {
      return { label, title: card.querySelector('.export-card-title').textContent,
        text: card.querySelector('.export-card-text').textContent,
        buttons: [...card.querySelectorAll('button')].map((b) => b.textContent) };
    }
    await sleep(50);
  }
  return { timeout: true, exporting: store.getState().exporting };`;

// The overlay at one instant drawn on a page canvas and read back: what an
// exported frame of that instant must hold, byte for byte.
const PAGE_PIXELS = `
  const { store, render } = window.__tessaloomAutomation;
  const [t] = args;
  const S = store.getState();
  const { width: W, height: H } = S.exportSettings;
  const env = render.makeRenderEnv({ W, H, t, unitSystem: S.project.unitSystem, duration: S.duration,
    inPoint: S.project.inPoint, outPoint: S.project.outPoint, sources: S.sources });
  const canvas = document.createElement('canvas');
  canvas.width = W;
  canvas.height = H;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  render.drawOverlay(ctx, S.gauges, env);
  const d = ctx.getImageData(0, 0, W, H).data;
  let bin = '';
  for (let i = 0; i < d.length; i += 0x8000) bin += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return btoa(bin);`;

const DISMISS = `document.querySelector('.export-card button:last-child')?.click(); return true;`;

export function exportTests(test, { check, same }) {
  let out;
  let clip;
  const setup = async (s, video) => {
    out ??= join(s.home, 'exports');
    mkdirSync(out, { recursive: true });
    const ready = await s.run(SETUP, FIT, W, H, 10, 11, video ?? null);
    check(!ready.thrown && ready.value.gauges === 4, `setup: ${JSON.stringify(ready)}`);
  };
  const exportWith = async (s, settings, cancelAfter = 0) => {
    const r = await s.run(EXPORT, { outputDir: out, gpu: false, ...settings }, cancelAfter);
    check(!r.thrown, `export script: ${r.thrown}`);
    await s.execute(DISMISS);
    return r.value;
  };

  test('export panel: PNG frames with alpha, numbered from 00001', async (s) => {
    await setup(s);
    const r = await exportWith(s, { format: 'png', filePrefix: 'ride_' });
    same([r.label, r.title, r.text], ['Export overlay', 'Export saved', '30 frames'], 'outcome');
    const files = readdirSync(out).filter((f) => f.startsWith('ride_')).sort();
    same([files.length, files[0], files[29]], [30, 'ride_00001.png', 'ride_00030.png'], 'files');
    const st = probe(join(out, files[0]));
    same([st.codec_name, st.pix_fmt, st.width, st.height], ['png', 'rgba', W, H], 'png stream');
    const px = decodeFrame(join(out, files[0]));
    let clear = 0;
    let solid = 0;
    for (let i = 3; i < px.length; i += 4) (px[i] === 0 ? clear++ : px[i] === 255 ? solid++ : 0);
    check(clear > 0 && solid > 0, `png alpha: ${clear} clear and ${solid} solid pixels`);
    const page = await s.run(PAGE_PIXELS, 10 + 29 / 30);
    check(!page.thrown, `page pixels: ${page.thrown}`);
    const last = decodeFrame(join(out, files[29]));
    const want = Buffer.from(page.value, 'base64');
    let differ = 0;
    for (let i = 0; i < want.length; i++) if (want[i] !== last[i]) differ++;
    check(want.length === last.length && differ === 0, `frame 30 against the page's own read-back: ${differ} of ${want.length} bytes differ`);
  });

  test('export panel: ProRes 4444 MOV keeps alpha, WebM carries alpha, MP4 is opaque on its background', async (s) => {
    await setup(s);
    const mov = await exportWith(s, { format: 'mov', filePrefix: 'ride' });
    same([mov.title, mov.text], ['Export saved', 'ride.mov'], 'mov outcome');
    const ms = probe(join(out, 'ride.mov'));
    same([ms.codec_name, ms.pix_fmt.startsWith('yuva444p'), ms.nb_read_frames], ['prores', true, '30'], 'mov stream');
    const movPx = decodeFrame(join(out, 'ride.mov'), 5);
    const alphas = new Set();
    for (let i = 3; i < movPx.length; i += 4) alphas.add(movPx[i]);
    check(alphas.has(0) && alphas.has(255), `decoded mov alpha values: ${[...alphas].slice(0, 8)}`);

    const webm = await exportWith(s, { format: 'webm', filePrefix: 'ride' });
    same(webm.title, 'Export saved', 'webm outcome');
    const ws = probe(join(out, 'ride.webm'));
    same([ws.codec_name, ws.tags?.alpha_mode ?? ws.tags?.ALPHA_MODE], ['vp9', '1'], 'webm stream');

    const mp4 = await exportWith(s, { format: 'mp4', filePrefix: 'ride', background: '#00ff00' });
    same(mp4.title, 'Export saved', 'mp4 outcome');
    const vs = probe(join(out, 'ride.mp4'));
    same([vs.codec_name, vs.width, vs.height, vs.nb_read_frames], ['h264', W, H, '30'], 'mp4 stream');
    const corner = decodeFrame(join(out, 'ride.mp4'), 0).subarray(0, 4);
    check(corner[0] < 40 && corner[1] > 200 && corner[2] < 40 && corner[3] === 255, `mp4 corner is not green: ${[...corner]}`);
  });

  test('export panel: burn-in over a generated clip, and the overwrite notice', async (s) => {
    clip ??= join(s.home, 'clip.mp4');
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `color=c=blue:s=${W}x${H}:r=30:d=20`, '-c:v', 'libx264', '-pix_fmt', 'yuv420p', clip]);
    await setup(s, clip);
    const r = await exportWith(s, { format: 'burn', burnContainer: 'mp4', filePrefix: 'burn' });
    same([r.label, r.title], ['Export video', 'Export saved'], 'burn outcome');
    const bs = probe(join(out, 'burn.mp4'));
    same([bs.codec_name, bs.nb_read_frames], ['h264', '30'], 'burn stream');
    const px = decodeFrame(join(out, 'burn.mp4'), 10);
    let blue = 0;
    let other = 0;
    for (let i = 0; i < px.length; i += 4) (px[i + 2] > 150 && px[i] < 80 ? blue++ : other++);
    check(blue > other / 4 && other > 500, `burn-in frame: ${blue} blue and ${other} other pixels`);
    const again = await s.run(`
      const { store } = window.__tessaloomAutomation;
      store.getState().setExportOpen(true);
      await new Promise((r) => setTimeout(r, 400));
      document.querySelector('.export-foot .is-primary').click();
      await new Promise((r) => setTimeout(r, 600));
      const notice = document.querySelector('.export-notice')?.textContent;
      const main = document.querySelector('.export-foot .is-primary').textContent;
      [...document.querySelectorAll('.export-foot button')].find((b) => b.textContent === 'Back').click();
      await new Promise((r) => setTimeout(r, 100));
      const after = document.querySelector('.export-foot .is-primary').textContent;
      store.getState().setExportOpen(false);
      return { notice, main, after };`);
    same(again.value, { notice: 'burn.mp4 already exists in this folder. Replace it?', main: 'Replace', after: 'Export video' }, 'overwrite');
  });

  test('export panel: cancelling deletes the MP4 and keeps the PNG frames written', async (s) => {
    await setup(s);
    await s.run(`window.__tessaloomAutomation.store.getState().setProject({ inPoint: 10, outPoint: 40 }); return 1;`);
    const mp4 = await exportWith(s, { format: 'mp4', filePrefix: 'gone' }, 40);
    same([mp4.title, mp4.text], ['Export cancelled', 'no video saved'], 'mp4 cancel');
    check(!existsSync(join(out, 'gone.mp4')), 'the cancelled mp4 is still there');
    const png = await exportWith(s, { format: 'png', filePrefix: 'kept_' }, 40);
    same(png.title, 'Export cancelled', 'png cancel');
    const kept = readdirSync(out).filter((f) => f.startsWith('kept_')).length;
    check(kept >= 40 && kept < 900, `kept ${kept} frames`);
    check(png.text === `${kept.toLocaleString('en-US')} frames already written`, `png cancel text: ${png.text}`);
  });

  test('export panel: an unwritable folder ends under "Export failed" with the retry', async (s) => {
    await setup(s);
    const file = join(s.home, 'not-a-folder');
    writeFileSync(file, 'x');
    const r = await s.run(EXPORT, { outputDir: file, gpu: true, format: 'mp4', filePrefix: 'x' }, 0);
    await s.execute(DISMISS);
    same([r.value.title, r.value.buttons.includes('Retry with hardware encoding off')], ['Export failed', true], 'failure');
    check(r.value.text.length > 0, 'no failure detail');
  });
}

// ffmpeg that answers the probes, then fails after reading a little of its input.
function fakeFfmpeg(dir) {
  const path = join(dir, 'ffmpeg-fails');
  writeFileSync(path, `#!/bin/sh
for a in "$@"; do
  case "$a" in -version) echo "ffmpeg version 6.1-fake"; exit 0;; -encoders) echo " V..... libx264 H.264"; exit 0;; esac
done
head -c 2000000 >/dev/null
echo "Conversion failed: fake encoder gave up" >&2
exit 1
`);
  chmodSync(path, 0o755);
  return path;
}

export const exportFailureTests = ({ check, same }) => [{
  name: 'export panel: ffmpeg failing mid-export shows its message and offers the retry without hardware encoding',
  async body() {
    const dir = join('/tmp', `tl-e2e-ffmpeg-${process.pid}`);
    mkdirSync(dir, { recursive: true });
    const s = await startSession({ env: { TESSALOOM_FFMPEG: fakeFfmpeg(dir) } });
    try {
      await enterEditor(s);
      const out = join(s.home, 'exports');
      mkdirSync(out, { recursive: true });
      const ready = await s.run(SETUP, FIT, W, H, 10, 20, null);
      check(!ready.thrown, `setup: ${ready.thrown}`);
      const r = await s.run(EXPORT, { outputDir: out, gpu: true, format: 'mp4', filePrefix: 'fails' }, 0);
      check(!r.thrown, `export script: ${r.thrown}`);
      same([r.value.title, r.value.buttons.includes('Retry with hardware encoding off')], ['Export failed', true], 'outcome');
      check(r.value.text.includes('fake encoder gave up'), `message: ${r.value.text}`);
      check(!existsSync(join(out, 'fails.mp4')), 'the failed output was left behind');
    } finally {
      await s.close();
    }
  },
}];
