// End-to-end tests: WebKitWebDriver starts the real application (under Xvfb
// when run from scripts/test.sh) and the tests call commands from the page.
// Prints "e2e: N passed, M failed" and exits non-zero on any failure.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { get as httpGet } from 'node:http';
import { join } from 'node:path';
import { FIXTURES, ROOT, startSession } from './driver.mjs';
import { checkGaugeCatalogue, checkIconRasters } from '../../ui/browser-tests/gaugeCatalogueCheck.mjs';
import { startFakeWeb, tinyPng } from './fakeWeb.mjs';
import { secretTests } from './secrets.mjs';
import { editorTests } from './editor.mjs';
import { stageTests } from './stage.mjs';
import { timelineTests } from './timeline.mjs';
import { projectsTests } from './projects.mjs';
import { exportFailureTests, exportTests } from './export.mjs';
import { recapTests } from './recap.mjs';
import { accountTests, signInThroughForm } from './account.mjs';
import { libraryTests } from './library.mjs';
import { resolveTests } from './resolve.mjs';
import { onlineTests } from './online.mjs';

const tests = [];
const test = (name, body) => tests.push({ name, body });

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// JSON text with object keys sorted, so key order never matters.
function canonical(value) {
  return JSON.stringify(value, (_, v) =>
    v && typeof v === 'object' && !Array.isArray(v)
      ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, v[k]]))
      : v);
}

function same(actual, expected, what) {
  const a = canonical(actual);
  const e = canonical(expected);
  check(a === e, `${what}: expected ${e}, got ${a}`);
}

// Calls a command through the page's bridge; returns {value} or {thrown}.
function call(session, cmd, args, headers) {
  return session.run(
    `return await window.__tessaloomAutomation.invoke(args[0], args[1] ?? undefined, args[2] ? { headers: args[2] } : undefined);`,
    cmd,
    args ?? null,
    headers ?? null,
  );
}

// A folder name with blanks, '#', '+' and letters outside ASCII.
const AWKWARD = 'dossier été #1 + ñandú';

test('window main: title, size, minimum size, page and secure origin', async (s) => {
  same(await s.title(), 'Tessaloom', 'title');
  const rect = await s.windowRect();
  same([rect.width, rect.height], [1500, 950], 'initial window size');
  await s.setWindowRect({ width: 800, height: 500 });
  const shrunk = await s.windowRect();
  check(shrunk.width >= 1100 && shrunk.height >= 700, `window went below 1100x700: ${shrunk.width}x${shrunk.height}`);
  await s.setWindowRect({ width: 1500, height: 950 });
  const page = await s.execute(`return {
    lang: document.documentElement.lang,
    dark: document.documentElement.classList.contains('dark'),
    mounted: document.getElementById('root').childElementCount > 0,
    origin: window.__TESSALOOM_NATIVE__ && window.__TESSALOOM_NATIVE__.origin,
    href: location.href,
    secure: isSecureContext,
    uuid: typeof crypto.randomUUID === 'function',
    locks: !!navigator.locks,
    webCodecsVideo: typeof VideoEncoder !== 'undefined',
  };`);
  same(page, {
    lang: 'en', dark: true, mounted: true, origin: 'tessaloom://app', href: 'tessaloom://app/index.html',
    secure: true, uuid: true, locks: true, webCodecsVideo: false,
  }, 'page');
  // Local storage and IndexedDB live under the application data folder.
  const stored = await s.run(`
    localStorage.setItem('tl.e2e', 'kept');
    await new Promise((done, fail) => {
      const open = indexedDB.open('tl-e2e', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('items');
      open.onsuccess = () => {
        const tx = open.result.transaction('items', 'readwrite');
        tx.objectStore('items').put('kept', 'key');
        tx.oncomplete = () => { open.result.close(); done(); };
        tx.onerror = () => fail(String(tx.error));
      };
      open.onerror = () => fail(String(open.error));
    });
    return localStorage.getItem('tl.e2e');`);
  same(stored, { value: 'kept' }, 'local storage');
  const storage = join(s.home, 'data', 'com.bramo.tessaloom', 'webview');
  check(existsSync(storage), `no web storage under ${storage}`);
  // What the screen shows: the window must hold a painted page, not a blank
  // (after a resize the page takes a moment to paint again).
  mkdirSync(join(ROOT, 'build/e2e'), { recursive: true });
  const shot = join(ROOT, 'build/e2e/window.png');
  let spread = 0;
  for (let attempt = 0; attempt < 20 && !(spread > 0.01); attempt++) {
    await new Promise((r) => setTimeout(r, 250));
    execFileSync('import', ['-window', 'root', shot]);
    execFileSync('convert', [shot, '-crop', `1500x950+${rect.x}+${rect.y}`, '+repage', shot]);
    spread = Number(execFileSync('convert', [shot, '-format', '%[fx:standard_deviation]', 'info:']).toString());
  }
  check(spread > 0.01, `the window looks blank (pixel spread ${spread})`);
});

test('JSON commands with a path holding blanks, #, + and non-ASCII letters', async (s) => {
  const dir = join(s.home, AWKWARD);
  mkdirSync(dir, { recursive: true });
  const path = join(dir, 'notes #2+3 ü.txt');
  const contents = 'Zeile 1 — ünïcödé ✓\nline 2';
  same(await call(s, 'save_text_file', { path, contents }), { value: null }, 'save_text_file');
  same(readFileSync(path, 'utf8'), contents, 'file on disk');
  same(await call(s, 'read_text_file', { path }), { value: contents }, 'read_text_file');
  same(await call(s, 'file_exists', { path }), { value: true }, 'file_exists');
  same(await call(s, 'set_quit_guard', { on: false }), { value: null }, 'inline command');
});

test('raw-body command: percent-encoded path header, bytes both ways', async (s) => {
  const path = join(s.home, AWKWARD, 'bytes #1+1 ö.bin');
  const answer = await s.run(`
    const { invoke } = window.__tessaloomAutomation;
    const bytes = new Uint8Array(256 * 4);
    for (let i = 0; i < bytes.length; i++) bytes[i] = i & 255;
    const saved = await invoke('save_binary_file', bytes, { headers: { path: encodeURIComponent(args[0]) } });
    const back = await invoke('read_binary_file', { path: args[0] });
    const view = new Uint8Array(back);
    return { saved, isBuffer: back instanceof ArrayBuffer, length: view.length,
             equal: view.every((b, i) => b === (i & 255)) };`, path);
  same(answer, { value: { saved: null, isBuffer: true, length: 1024, equal: true } }, 'round trip');
  const disk = readFileSync(path);
  check(disk.length === 1024 && disk.every((b, i) => b === (i & 255)), 'bytes on disk differ');
  same(await call(s, 'save_binary_file', { path }), { thrown: 'missing path header', kind: 'string' },
    'raw-body command sent JSON without its header');
});

test('64 MiB body round trip through save_binary_file and read_binary_file', async (s) => {
  const path = join(s.home, AWKWARD, 'large #64+ MiB.bin');
  const size = 64 * 1024 * 1024;
  const answer = await s.run(`
    const { invoke } = window.__tessaloomAutomation;
    const size = args[1];
    const bytes = new Uint8Array(size);
    const words = new Uint32Array(bytes.buffer);
    let x = 2463534242;
    for (let i = 0; i < words.length; i++) { x ^= x << 13; x ^= x >>> 17; x ^= x << 5; words[i] = x >>> 0; }
    await invoke('save_binary_file', bytes, { headers: { path: encodeURIComponent(args[0]) } });
    const back = new Uint8Array(await invoke('read_binary_file', { path: args[0] }));
    if (back.length !== size) return { length: back.length };
    const a = new Uint32Array(back.buffer);
    for (let i = 0; i < words.length; i++) if (a[i] !== words[i]) return { differsAt: i * 4 };
    return { length: back.length, equal: true };`, path, size);
  same(answer, { value: { length: size, equal: true } }, '64 MiB');
  same(statSync(path).size, size, 'size on disk');
});

test('failures reach the page as the bare message', async (s) => {
  same(await call(s, 'no_such_command', {}), { thrown: 'Command no_such_command not found', kind: 'string' }, 'unknown');
  same(await call(s, 'Set_quit_guard', { on: true }), { thrown: 'Command Set_quit_guard not found', kind: 'string' },
    'letter case');
  const missing = await call(s, 'read_text_file', { path: join(s.home, 'absent.txt') });
  same(missing, { thrown: 'No such file or directory (os error 2)', kind: 'string' }, 'os error');
  const wrongType = await call(s, 'set_quit_guard', { on: 'yes' });
  check(wrongType.kind === 'string' && wrongType.thrown.startsWith('invalid args `on` for command `set_quit_guard`: '),
    `argument error: ${JSON.stringify(wrongType)}`);
  const badJson = await s.run(`
    const response = await fetch(window.__TESSALOOM_NATIVE__.origin + '/__cmd/file_exists',
      { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"path": ' });
    return { ok: response.ok, text: await response.text() };`);
  same(badJson, { value: { ok: false, text: 'invalid args for command file_exists: the body is not valid JSON' } },
    'body that is not JSON');
  // A raw-body command sent JSON reads its headers before it refuses the body.
  same(await call(s, 'save_binary_file', {}), { thrown: 'missing path header', kind: 'string' }, 'JSON without header');
  same(await call(s, 'save_binary_file', {}, { path: encodeURIComponent(join(s.home, 'x.bin')) }),
    { thrown: 'expected raw body', kind: 'string' }, 'JSON with header');
});

test('shell and plugin operations pass the grant of window main', async (s) => {
  const refused = async (key, args) =>
    same(await call(s, key, args ?? {}), { thrown: `Command ${key} not allowed by ACL`, kind: 'string' }, key);
  await refused('plugin:window|set_title', { title: 'x' });
  await refused('plugin:process|exit', { code: 0 });
  await refused('plugin:opener|open_path', { path: '/etc/hostname' });
  same(await call(s, 'plugin:opener|open_url', { url: 'file:///etc/passwd' }),
    { thrown: 'Not allowed to open url file:///etc/passwd', kind: 'string' }, 'opener URL rules');
  same(await call(s, 'plugin:app|version'), { value: '0.10.2' }, 'app version');
  const update = await call(s, 'plugin:updater|check');
  check(typeof update.thrown === 'string' && update.thrown.startsWith('cannot reach the update feed'), `updater: ${JSON.stringify(update)}`);
  same(await call(s, 'plugin:path|resolve_directory', { directory: 'appData' }),
    { value: join(s.home, 'data', 'com.bramo.tessaloom') }, 'application data folder');
  same(await call(s, 'plugin:dialog|message', {}), {
    thrown: 'invalid args `message` for command `plugin:dialog|message`: command plugin:dialog|message missing required key message',
    kind: 'string',
  }, 'dialog arguments');
  const badFilters = await call(s, 'plugin:dialog|open', { filters: 'mp4' });
  check(badFilters.kind === 'string' && badFilters.thrown.startsWith('invalid args `filters` for command `plugin:dialog|open`'),
    `dialog filters: ${JSON.stringify(badFilters)}`);
  same(await call(s, 'plugin:menu|new'), { thrown: 'Command plugin:menu|new not found', kind: 'string' },
    'granted but not offered');
});

// Export, thumbnails and layers draw on canvases that are never shown; the
// web view applies canvas filters (when at all) only to shown ones.
test('a blurred gauge is blurred on a detached canvas and looks the same on a shown one', async (s) => {
  const answer = await s.execute(`
    const { render, gauges } = window.__tessaloomAutomation;
    const make = (blur) => {
      const g = gauges.createGauge('speedometer', 'metric', { variant: 'mini', x: 0.25, y: 0.3, w: 0.5, h: 0.4 });
      g.style.icon = { ...g.style.icon, source: 'none' };
      g.style.background = { type: 'solid', color: '#2060ff' };
      if (blur) g.timeline = { enabled: true, clips: [{ id: 'clip_blur', start: 0, end: 10, channels: {
        blur: { kind: 'scalar', enabled: true, keys: [{ id: 'kf_1', t: 0, v: blur, ease: 'linear' }] } } }] };
      return g;
    };
    const env = render.makeRenderEnv({ W: 640, H: 360, t: 1, unitSystem: 'metric', duration: 10, sources: [] });
    const canvas = (shown) => {
      const c = document.createElement('canvas');
      c.width = 640; c.height = 360;
      if (shown) { c.style.cssText = 'position:fixed;left:0;top:0;z-index:9999'; document.body.appendChild(c); }
      return c;
    };
    const draw = (c, g) => {
      const ctx = c.getContext('2d');
      render.drawOverlay(ctx, [g], env);
      return ctx.getImageData(0, 0, 640, 360).data;
    };
    // 8 pixels above the gauge's top edge, and its centre.
    const alpha = (d, x, y) => d[(y * 640 + x) * 4 + 3];
    const sharp = draw(canvas(false), make(0));
    const detached = draw(canvas(false), make(40));
    const shownCanvas = canvas(true);
    const shown = draw(shownCanvas, make(40));
    shownCanvas.remove();
    let differ = 0;
    for (let i = 0; i < shown.length; i++) differ = Math.max(differ, Math.abs(shown[i] - detached[i]));
    return { sharpOutside: alpha(sharp, 320, 100), blurredOutside: alpha(detached, 320, 100) > 0,
             centre: alpha(detached, 320, 180), differ,
             filters: render.canvasFilterSupported() };`);
  same([answer.sharpOutside, answer.blurredOutside, answer.centre, answer.filters], [0, true, 255, false], 'blur');
  check(answer.differ <= 2, `the shown canvas differs from the detached one by ${answer.differ}`);
});

test('12 mini gauges from a FIT file at several times: values change, digits keep their cells, a clip fades', async (s) => {
  const fit = join(FIXTURES, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
  const answer = await s.run(`
    const { invoke, render, gauges } = window.__tessaloomAutomation;
    const track = await invoke('parse_telemetry', { path: args[0] });
    const sources = [{ id: 'src', filePath: args[0], track, offsetSec: 0, stretch: 1 }];
    const kinds = ['speedometer', 'heartRate', 'power', 'cadence', 'altitude', 'distance', 'temperature', 'slope',
      'elevationGain', 'timeDate', 'pace', 'distanceHome'];
    const list = kinds.map((kind, i) => gauges.createGauge(kind, 'metric', { variant: 'mini', x: 0.03 + (i % 4) * 0.24, y: 0.05 + Math.floor(i / 4) * 0.3 }));
    list[5].timeline = { enabled: true, clips: [{ id: 'clip_fade', start: 3000, end: 3010, channels: {
      opacity: { kind: 'scalar', enabled: true, keys: [{ id: 'kf_a', t: 0, v: 0, ease: 'linear' }, { id: 'kf_b', t: 2, v: 1, ease: 'linear' }] } } }] };
    const canvas = document.createElement('canvas');
    canvas.width = 1920; canvas.height = 1080;
    const ctx = canvas.getContext('2d');
    const env = render.makeRenderEnv({ W: 1920, H: 1080, t: 3000, unitSystem: 'metric', duration: track.duration, sources });
    const texts = [], fade = [];
    // A point of the fading gauge's panel, left of its icon.
    const [fx, fy] = [Math.round(list[5].layout.x * 1920) + 4, Math.round((list[5].layout.y + list[5].layout.h / 2) * 1080)];
    for (const t of [3000.5, 3001, 3001.5, 3060]) {
      env.t = t;
      render.drawOverlay(ctx, list, env);
      texts.push(list.map((g) => render.gaugeValue(g, env).text));
      fade.push(ctx.getImageData(fx, fy, 1, 1).data[3]);
    }
    const value = render.valueFont(list[0]);
    const cells = ['12.3', '98.7', '40.0'].map((t) => render.measureValueText(ctx, t, value, 50));
    return { texts, fade, cells, errors: render.drawTimingReport() !== '' };`, fit);
  check(!answer.thrown, `page script: ${answer.thrown}`);
  const { texts, fade, cells } = answer.value;
  check(texts[0].every((t) => t !== '--'), `blank readings at 3000.5 s: ${texts[0]}`);
  check(texts[0].some((t, i) => t !== texts[3][i]), `no value changed between 3000.5 s and 3060 s: ${texts[0]}`);
  check(fade[0] < fade[1] && fade[1] < fade[2] && fade[3] === 0, `the clip does not fade in and end: ${fade}`);
  check(cells.every((w) => w === cells[0]), `digits of one shape take different widths: ${cells}`);
});

test('local files: Range requests, regular files only, embedded files by exact path', async (s) => {
  const path = join(s.home, AWKWARD, 'clip #1+2 ä.mp4');
  writeFileSync(path, Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 251)));
  const answer = await s.run(`
    const { convertFileSrc } = window.__tessaloomAutomation;
    const url = convertFileSrc(args[0]);
    const part = await fetch(url, { headers: { Range: 'bytes=10-19' } });
    const partBytes = Array.from(new Uint8Array(await part.arrayBuffer()));
    const tail = await fetch(url, { headers: { Range: 'bytes=-5' } });
    const whole = await fetch(url);
    const beyond = await fetch(url, { headers: { Range: 'bytes=5000-' } });
    const folder = await fetch(convertFileSrc(args[1]));
    const absent = await fetch(convertFileSrc(args[1] + '/nothing.mp4'));
    const page = await fetch('/');
    const unknown = await fetch('/assets/none.js');
    return {
      part: [part.status, part.headers.get('Content-Range'), partBytes],
      tail: [tail.status, (await tail.arrayBuffer()).byteLength],
      whole: [whole.status, whole.headers.get('Content-Type'), (await whole.arrayBuffer()).byteLength],
      beyond: beyond.status, folder: folder.status, absent: absent.status,
      page: [page.status, page.headers.get('Content-Type')], unknown: unknown.status,
    };`, path, join(s.home, AWKWARD));
  same(answer.value, {
    part: [206, 'bytes 10-19/1000', [10, 11, 12, 13, 14, 15, 16, 17, 18, 19]],
    tail: [206, 5],
    whole: [200, 'video/mp4', 1000],
    beyond: 416, folder: 404, absent: 404,
    page: [200, 'text/html'], unknown: 404,
  }, 'answers');
});

test('close requests go to the page, which may refuse them', async (s) => {
  const answer = await s.run(`
    const { invoke, onCloseRequested } = window.__tessaloomAutomation;
    let asked = 0;
    const stop = onCloseRequested(() => { asked++; return false; });
    await invoke('plugin:window|close');
    await new Promise((r) => setTimeout(r, 300));
    stop();
    return { asked, stillThere: !!document.getElementById('root') };`);
  same(answer, { value: { asked: 1, stillThere: true } }, 'close request');
  same(await s.title(), 'Tessaloom', 'window still open');
});

// WebDriver's key actions go straight to the page; the zoom keys are the
// window's, so real X key events are sent with xdotool.
test('zoom keys are handled by the window', async (s) => {
  const width = () => s.execute('return window.innerWidth;');
  const before = await width();
  const [id] = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Tessaloom$']).toString().trim().split('\n');
  execFileSync('xdotool', ['mousemove', '700', '400']);
  execFileSync('xdotool', ['windowfocus', id]);
  const chord = async (keys) => {
    execFileSync('xdotool', ['key', '--clearmodifiers', keys]);
    await new Promise((r) => setTimeout(r, 300));
  };
  await chord('ctrl+equal');
  const zoomed = await width();
  await chord('ctrl+0');
  const reset = await width();
  check(zoomed < before, `Ctrl+= did not zoom in: ${before} -> ${zoomed}`);
  same(reset, before, 'Ctrl+0 width');
});

// The kind table offers 284 kind and variant pairs; each is made on both frames.
test('every gauge kind and variant is created, re-fitted and animated in the real window', async (s) => {
  for (let attempt = 0; attempt < 200 && !(await s.execute('return !!window.__tessaloomAutomation?.gauges;')); attempt++)
    await new Promise((r) => setTimeout(r, 50));
  const summary = await s.execute(`return (${checkGaugeCatalogue})();`);
  same(summary.problems, [], 'problems');
  same([summary.created, summary.sameAfterSwitch, summary.evaluated], [568, 568, 1000], 'counts');
  same(await s.run(`return await (${checkIconRasters})();`), { value: { icons: 27, bad: [] } }, 'icon rasters');
});

test('a reload with requests in flight is harmless', async (s) => {
  const path = join(s.home, AWKWARD, 'reload.bin');
  const size = 8 * 1024 * 1024;
  const logBefore = s.stderrText().length;
  // Each request notes how it settled in local storage, which outlives the
  // page. Cut off by the reload, it stays "pending" or fails as a load the
  // web view abandoned; any other failure is the native side's.
  await s.execute(`
    const { invoke } = window.__tessaloomAutomation;
    const bytes = new Uint8Array(arguments[1]).fill(7);
    const note = (i, outcome) => localStorage.setItem('tl.reload.' + i, JSON.stringify(outcome));
    const track = (i, promise) => {
      note(i, { pending: true });
      promise.then((value) => note(i, { value: typeof value === 'string' ? value.slice(0, 5) : value }),
        (error) => note(i, { error: String(error) }));
    };
    for (let i = 0; i < 12; i++)
      track(i, invoke('save_binary_file', bytes, { headers: { path: encodeURIComponent(arguments[0]) } }));
    for (let i = 12; i < 24; i++) track(i, invoke('read_text_file', { path: '/proc/self/status' }));
    window.__beforeReload = true;
    setTimeout(() => location.reload(), 0);`, path, size);
  let reloaded = false;
  for (let attempt = 0; attempt < 200 && !reloaded; attempt++) {
    await new Promise((r) => setTimeout(r, 50));
    try {
      reloaded = await s.execute(
        'return document.readyState === "complete" && !!window.__tessaloomAutomation && !window.__beforeReload;');
    } catch {
      // the page is being replaced
    }
  }
  const logged = s.stderrText().slice(logBefore);
  check(!logged.includes('the web process ended'), `the web process was restarted:\n${logged}`);
  check(reloaded, 'the page did not reload');
  const outcomes = await s.execute(`
    const all = [];
    for (let i = 0; i < 24; i++) all.push(JSON.parse(localStorage.getItem('tl.reload.' + i)));
    return all;`);
  outcomes.forEach((outcome, i) => {
    const answer = i < 12 ? null : 'Name:';
    const settled = outcome && (outcome.pending === true || ('value' in outcome && outcome.value === answer)
      || /^(TypeError: )?Load failed$/.test(outcome.error ?? ''));
    check(settled, `request ${i} settled as ${JSON.stringify(outcome)}`);
  });
  // Every write that finished replaced the file whole.
  if (existsSync(path)) {
    const disk = readFileSync(path);
    check(disk.length === size && disk.every((b) => b === 7), `the file holds ${disk.length} bytes after the reload`);
  }
  same(await call(s, 'file_exists', { path: '/' }), { value: true }, 'command after the reload');
});

// The tile servers, the geocoder and CARTO, played by a loopback fake.
const realTile = tinyPng();
const cartoReal = Buffer.concat([tinyPng(), Buffer.from('real')]);
const cartoWatermark = Buffer.concat([tinyPng(), Buffer.from('watermark')]);
const place = JSON.stringify({ address: { road: 'Quai "Ouest"', city: 'Lyon' } });
const fake = await startFakeWeb((request) => {
  const url = new URL(request.url, 'http://fake');
  if (url.pathname === '/reverse') return { body: place, type: 'application/json' };
  if (url.pathname.startsWith('/dark_all/')) {
    return { body: url.searchParams.get('key') === 'good' ? cartoReal : cartoWatermark };
  }
  if (url.pathname.startsWith('/9/')) return { status: 404, body: 'none' };
  return { body: realTile };
});

// A GET as the system browser sends it; resolves with status and body.
function browserGet(url) {
  return new Promise((resolve, reject) => {
    httpGet(url, { agent: false }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    }).on('error', reject);
  });
}

test('the browser sign-in callback reaches the page as auth-callback', async (s) => {
  const state = 'e2eState_0123456789-abcdefghijk';
  const listening = await s.run(`
    const { invoke, listen } = window.__tessaloomAutomation;
    window.__tlAuthSeen = [];
    window.__tlAuthStop?.();
    window.__tlAuthStop = listen('auth-callback', (event) => window.__tlAuthSeen.push(event));
    return await invoke('auth_listen', { state: args[0] });
  `, state);
  check(Number.isInteger(listening.value) && listening.value > 0, `auth_listen: ${JSON.stringify(listening)}`);
  const base = `http://127.0.0.1:${listening.value}`;
  same(await browserGet(`${base}/favicon.ico`), { status: 404, body: '' }, 'favicon');
  same(await browserGet(`${base}/callback?code=c&state=other`), { status: 400, body: '' }, 'other state');
  const answer = await browserGet(`${base}/callback?code=one%2Btime&state=${state}`);
  same(answer.status, 200, 'callback status');
  check(answer.body.includes("<h2>You're signed in</h2>"), `callback page: ${answer.body}`);
  const seen = await s.run(`
    for (let i = 0; i < 100 && window.__tlAuthSeen.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => setTimeout(r, 200));
    window.__tlAuthStop();
    return window.__tlAuthSeen;
  `);
  same(seen.value, [{ event: 'auth-callback', payload: `code=one%2Btime&state=${state}` }], 'events in the page');
});

test('map tiles, place names and the key check through the fake; tiles then from the disk cache', async (s) => {
  same(await s.execute('return window.__TESSALOOM_NATIVE__.services.osmTiles;'), fake.base, 'hosts handed to the page');
  const tile = await s.run(`
    const { invoke } = window.__tessaloomAutomation;
    const bytes = new Uint8Array(await invoke('fetch_map_tile', { provider: 'osm', z: 3, x: 4, y: 2, key: null }));
    const decoded = await window.__tessaloomMaps.loadTile('osm', 4, 3, 5);
    return { bytes: Array.from(bytes), decoded, image: !!window.__tessaloomMaps.getTile('osm', 4, 3, 5) };`);
  same(tile, { value: { bytes: Array.from(realTile), decoded: true, image: true } }, 'tile and decoded tile');
  const cached = join(s.home, 'cache', 'com.bramo.tessaloom', 'tiles', 'osm', '3', '4', '2.png');
  check(existsSync(cached) && readFileSync(cached).equals(realTile), `no cached tile at ${cached}`);
  const agent = fake.requests[0].headers['user-agent'];
  same(agent, 'Tessaloom (desktop overlay designer; tessaloom.app)', 'user-agent');
  same(await call(s, 'fetch_map_tile', { provider: 'osm', z: 9, x: 1, y: 1, key: null }),
    { thrown: 'tile server returned 404', kind: 'string' }, 'error status');
  same(await call(s, 'fetch_map_tile', { provider: 'osm', z: 20, x: 1, y: 1 }),
    { thrown: 'zoom out of range', kind: 'string' }, 'zoom check');

  same(await call(s, 'reverse_geocode', { lat: 45.76, lon: 4.83 }), { value: [false, place] }, 'place name fetched');
  same(await call(s, 'reverse_geocode', { lat: 45.76004, lon: 4.82996 }), { value: [true, place] }, 'same cell, cached');
  same(await call(s, 'verify_carto_key', { key: ' good ' }), { value: true }, 'good key');
  same(await call(s, 'verify_carto_key', { key: 'typo' }), { value: false }, 'refused key');

  await fake.stop();
  const again = await s.run(`
    const bytes = new Uint8Array(await window.__tessaloomAutomation.invoke('fetch_map_tile',
      { provider: 'osm', z: 3, x: 4, y: 2, key: null }));
    return Array.from(bytes);`);
  same(again, { value: Array.from(realTile) }, 'tile from the disk cache with the fake stopped');
  const gone = await call(s, 'fetch_map_tile', { provider: 'osm', z: 3, x: 4, y: 3, key: null });
  check(gone.kind === 'string' && gone.thrown.length > 0, `uncached tile without a server: ${JSON.stringify(gone)}`);
});

mkdirSync(join(ROOT, 'build/e2e'), { recursive: true });
editorTests(test, { check, same, shotDir: join(ROOT, 'build/e2e') });
stageTests(test, { check, same, shotDir: join(ROOT, 'build/e2e') });
timelineTests(test, { check, same, shotDir: join(ROOT, 'build/e2e') });
projectsTests(test, { check, same, shotDir: join(ROOT, 'build/e2e') });
exportTests(test, { check, same });
recapTests(test, { check, same, shotDir: join(ROOT, 'build/e2e') });

const session = await startSession({ env: {
  TESSALOOM_OSM_TILES: fake.base, TESSALOOM_CARTO_TILES: fake.base, TESSALOOM_NOMINATIM: fake.base,
  // Nothing listens there: the check runs and says it cannot reach the feed.
  TESSALOOM_UPDATE_ENDPOINT: 'http://127.0.0.1:1/update.json',
} });
await signInThroughForm(session, 'e2e@example.com', 'e2e-password');
let passed = 0;
let failed = 0;
// E2E_ONLY=text runs the tests whose names hold that text.
for (const { name, body } of tests.filter((t) => !process.env.E2E_ONLY || t.name.includes(process.env.E2E_ONLY))) {
  try {
    await body(session);
    passed++;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${name}\n    ${error && error.message ? error.message : error}`);
  }
}
await session.close();
// These start sessions of their own, in environments of their own.
for (const { name, body } of [...secretTests, ...accountTests, ...onlineTests, ...libraryTests, ...exportFailureTests({ check, same }),
  ...resolveTests({ check, same })]) {
  try {
    await body();
    passed++;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${name}\n    ${error && error.message ? error.message : error}`);
  }
}
console.log(`e2e: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
