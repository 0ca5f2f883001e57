// Editor figures in the real window (run under a display:
// xvfb-run -a -s "-screen 0 1920x1080x24" node tests/e2e/bench-editor.mjs):
// - opening the largest FIT fixture and a 200,000-sample Track, split into
//   native parse, transport, JSON parse and store;
// - frame-step seek latency on 1080p and 4K H.264, against Debian's Chromium
//   seeking the same files;
// - dropped frames over 10 s of 1080p30 playback, with and without the
//   GStreamer GL plugin.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from '../../ui/node_modules/playwright-core/index.mjs';
import { FIXTURES, ROOT, startSession } from './driver.mjs';
import { signInThroughForm } from './account.mjs';

const INVOKE = join(ROOT, 'build/tessaloom-invoke');
const work = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'tl-bench-editor-'));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

function ffmpeg(args) {
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args]);
}

function makeInputs() {
  const csv = join(work, 'long 200k.csv');
  const rows = ['time,lat,lon,speed,hr'];
  for (let i = 0; i < 200_000; i++) {
    rows.push(`${(i / 10).toFixed(1)},${(46 + i * 1e-6).toFixed(7)},${(14 + i * 1e-6).toFixed(7)},${(8 + Math.sin(i / 50)).toFixed(2)},${120 + (i % 40)}`);
  }
  writeFileSync(csv, rows.join('\n'));
  const hd = join(work, 'hd.mp4');
  const uhd = join(work, 'uhd.mp4');
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=1920x1080:r=30:d=12', '-c:v', 'libx264', '-preset', 'veryfast', '-pix_fmt', 'yuv420p', '-g', '30', hd]);
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=3840x2160:r=30:d=4', '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-g', '30', uhd]);
  return { csv, hd, uhd, fit: join(FIXTURES, 'fit/zwift_virtualride_non-utf8-string.fit') };
}

// Native parse alone: the invoke tool's run minus its start-up (a trivial command).
function nativeParseMs(path, rounds = 5) {
  const time = (args) => {
    const t0 = process.hrtime.bigint();
    execFileSync(INVOKE, args, { maxBuffer: 1 << 30, stdio: ['ignore', 'ignore', 'ignore'] });
    return Number(process.hrtime.bigint() - t0) / 1e6;
  };
  const base = median(Array.from({ length: rounds }, () => time(['file_exists', JSON.stringify({ path: '/' })])));
  const full = median(Array.from({ length: rounds }, () => time(['parse_telemetry', JSON.stringify({ path, gate: null })])));
  return Math.max(0, full - base);
}

const SEEK_SCRIPT = `
  const [src, steps] = args;
  const video = document.createElement('video');
  video.muted = true; video.crossOrigin = 'anonymous'; video.preload = 'auto'; video.src = src;
  document.body.appendChild(video);
  await new Promise((ok, fail) => { video.onloadeddata = ok; video.onerror = () => fail('video error'); });
  const times = [];
  for (let i = 1; i <= steps; i++) {
    const t0 = performance.now();
    video.currentTime = i / 30 + 0.0001;
    await new Promise((ok) => video.addEventListener('seeked', ok, { once: true }));
    await new Promise((ok) => requestAnimationFrame(() => ok()));
    times.push(performance.now() - t0);
  }
  video.remove();
  return times;`;

const PLAY_SCRIPT = `
  const [src] = args;
  const video = document.createElement('video');
  video.muted = true; video.crossOrigin = 'anonymous'; video.src = src;
  video.style.width = '960px';
  document.body.appendChild(video);
  await new Promise((ok, fail) => { video.oncanplaythrough = ok; video.onerror = () => fail('video error'); });
  await video.play();
  await new Promise((ok) => setTimeout(ok, 10000));
  const q = video.getVideoPlaybackQuality();
  video.pause();
  video.remove();
  return { dropped: q.droppedVideoFrames, total: q.totalVideoFrames, played: video.currentTime };`;

async function windowFigures(inputs, env) {
  const saved = { ...process.env };
  Object.assign(process.env, env);
  const session = await startSession();
  await signInThroughForm(session, 'bench@example.com', 'bench-password');
  Object.keys(env).forEach((k) => { if (saved[k] === undefined) delete process.env[k]; else process.env[k] = saved[k]; });
  try {
    const importSplit = async (path) => session.run(`
      const st = window.__tessaloomAutomation.store;
      const rounds = [];
      for (let r = 0; r < 5; r++) {
        st.getState().resetProject();
        const t0 = performance.now();
        const response = await fetch(window.__TESSALOOM_NATIVE__.origin + '/__cmd/parse_telemetry',
          { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path: args[0], gate: null }) });
        const text = await response.text();
        const t1 = performance.now();
        const track = JSON.parse(text);
        const t2 = performance.now();
        st.getState().addSource({ id: 'src_bench', filePath: args[0], track, offsetSec: 0, stretch: 1 });
        await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
        const t3 = performance.now();
        rounds.push([t1 - t0, t2 - t1, t3 - t2, t3 - t0, text.length]);
      }
      st.getState().resetProject();
      return rounds;`, path);
    const out = {};
    if (!env.GST_PLUGIN_SYSTEM_PATH) {
      for (const [name, path] of [['largest FIT', inputs.fit], ['200,000-sample CSV', inputs.csv]]) {
        const r = (await importSplit(path)).value;
        out[name] = { fetch: median(r.map((x) => x[0])), json: median(r.map((x) => x[1])), store: median(r.map((x) => x[2])),
          total: median(r.map((x) => x[3])), bytes: r[0][4] };
      }
      const media = (p) => session.execute('return window.__tessaloomAutomation.convertMediaSrc(arguments[0]);', p);
      out.seekHd = (await session.run(SEEK_SCRIPT, await media(inputs.hd), 40)).value;
      out.seekUhd = (await session.run(SEEK_SCRIPT, await media(inputs.uhd), 40)).value;
    }
    out.play = (await session.run(PLAY_SCRIPT, await session.execute('return window.__tessaloomAutomation.convertMediaSrc(arguments[0]);', inputs.hd))).value;
    return out;
  } finally {
    await session.close();
  }
}

async function chromiumFigures(inputs) {
  const server = createServer((req, res) => {
    const file = req.url === '/hd.mp4' ? inputs.hd : req.url === '/uhd.mp4' ? inputs.uhd : null;
    if (!file) {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><body></body>');
      return;
    }
    const size = statSync(file).size;
    const m = /bytes=(\d+)-(\d*)/.exec(req.headers.range ?? '');
    const first = m ? Number(m[1]) : 0;
    const last = m && m[2] ? Number(m[2]) : size - 1;
    res.writeHead(m ? 206 : 200, {
      'Content-Type': 'video/mp4', 'Accept-Ranges': 'bytes', 'Content-Length': last - first + 1,
      ...(m ? { 'Content-Range': `bytes ${first}-${last}/${size}` } : {}),
    });
    createReadStream(file, { start: first, end: last }).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required'] });
  try {
    const page = await browser.newPage();
    await page.goto(`${origin}/`);
    const run = (script, ...args) => page.evaluate(new Function('args', `return (async () => { ${script} })();`), args);
    return { seekHd: await run(SEEK_SCRIPT, `${origin}/hd.mp4`, 40), seekUhd: await run(SEEK_SCRIPT, `${origin}/uhd.mp4`, 40) };
  } finally {
    await browser.close();
    server.close();
  }
}

// A plugin folder with every system plugin but the GL one.
function withoutGl() {
  const system = '/usr/lib/x86_64-linux-gnu/gstreamer-1.0';
  const dir = join(work, 'gst-no-gl');
  mkdirSync(dir);
  for (const f of readdirSync(system)) if (f !== 'libgstopengl.so') symlinkSync(join(system, f), join(dir, f));
  return { GST_PLUGIN_SYSTEM_PATH: dir, GST_REGISTRY: join(work, 'registry-no-gl.bin') };
}

try {
  const inputs = makeInputs();
  for (const name of ['largest FIT', '200,000-sample CSV']) {
    const path = name === 'largest FIT' ? inputs.fit : inputs.csv;
    console.log(`${name}: native parse ${ms(nativeParseMs(path))} (tool run minus start-up)`);
  }
  const win = await windowFigures(inputs, {});
  for (const name of ['largest FIT', '200,000-sample CSV']) {
    const f = win[name];
    console.log(`${name} in the window: parse+transport ${ms(f.fetch)}, JSON.parse ${ms(f.json)}, store+paint ${ms(f.store)}, total ${ms(f.total)} (${(f.bytes / 1e6).toFixed(1)} MB of JSON)`);
  }
  const chrome = await chromiumFigures(inputs);
  for (const [label, key] of [['1080p', 'seekHd'], ['4K', 'seekUhd']]) {
    const a = median(win[key]);
    const b = median(chrome[key]);
    console.log(`frame-step seek ${label}: window ${ms(a)}, Chromium ${ms(b)}, ratio ${(a / b).toFixed(2)}`);
  }
  const noGl = await windowFigures(inputs, withoutGl());
  for (const [label, p] of [['with gstreamer1.0-gl', win.play], ['without the GL plugin', noGl.play]]) {
    console.log(`1080p30 playback 10 s ${label}: ${p.dropped} of ${p.total} frames dropped (${((100 * p.dropped) / Math.max(1, p.total)).toFixed(1)} %), reached ${p.played.toFixed(2)} s`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
