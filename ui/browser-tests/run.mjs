// Builds the interface, serves it on loopback and drives it in Debian's
// Chromium as the browser editor.
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { checkGaugeCatalogue, checkIconRasters } from './gaugeCatalogueCheck.mjs';
import { editorBrowserTests } from './editor.mjs';
import { stageBrowserTests } from './stageInk.mjs';
import { webProjectsBrowserTests } from './webProjects.mjs';
import { browserExportTests } from './browserExport.mjs';
import { CONTACT_SHEETS, drawContactSheet } from './contactSheetPage.mjs';
import { drawPathOverTiles } from './tilePathPage.mjs';
import { PNG } from 'pngjs';
import { compareWithReference } from './referenceImages.mjs';
import { h264RoadTest } from './h264Road.mjs';
import { resolveBridgeTests } from './resolveBridge.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const uiRoot = resolve(here, '..');
const dist = join(uiRoot, 'dist');
const probeDist = mkdtempSync(join(tmpdir(), 'tl-probe-'));
const fixtures = process.env.TESSALOOM_FIXTURES ?? resolve(uiRoot, '..', '..', 'shared', 'fixtures');
const clip = join(fixtures, 'gopro', 'karma.mp4');
const profile = mkdtempSync(join(tmpdir(), 'tl-chromium-'));

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.svg': 'image/svg+xml' };

function serveFrom(root, urlPath, res) {
  const file = normalize(join(root, decodeURIComponent(urlPath)));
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

// The serving site's telemetry worker; absent until a test provides one.
let workerScript = null;

const server = createServer((req, res) => {
  const path = new URL(req.url, 'http://127.0.0.1').pathname;
  if (path === '/telemetry/worker.js' && workerScript) {
    res.writeHead(200, { 'Content-Type': 'text/javascript' });
    res.end(workerScript);
    return;
  }
  const tile = /^\/tiles\/(\d+)\/(\d+)\/(\d+)\.png$/.exec(path);
  if (tile) {
    // One flat colour per tile that encodes its column, row and zoom.
    const [z, x, y] = tile.slice(1).map(Number);
    const png = new PNG({ width: 256, height: 256 });
    for (let i = 0; i < png.data.length; i += 4) png.data.set([(x * 29) % 256, (y * 53) % 256, (z * 10) % 256, 255], i);
    res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' });
    res.end(PNG.sync.write(png));
    return;
  }
  if (path === '/fixtures/karma.mp4') {
    if (!serveFrom(dirname(clip), '/karma.mp4', res)) {
      res.writeHead(404);
      res.end();
    }
    return;
  }
  const served = path.startsWith('/probe/') ? serveFrom(probeDist, path.slice('/probe'.length), res) : serveFrom(dist, path, res);
  if (!served) {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found');
  }
});

const results = [];
async function test(name, body) {
  try {
    await body();
    results.push([name, null]);
    console.log(`ok   ${name}`);
  } catch (error) {
    results.push([name, error]);
    console.log(`FAIL ${name}\n     ${error?.stack ?? error}`);
  }
}
function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

let context;
try {
  await build({ root: uiRoot, configFile: join(uiRoot, 'vite.config.ts'), logLevel: 'warn' });
  await build({
    root: join(here, 'probe'),
    configFile: false,
    base: '/probe/',
    logLevel: 'error',
    build: { outDir: probeDist, emptyOutDir: true, target: 'es2022' },
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const origin = `http://127.0.0.1:${server.address().port}`;

  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--disable-quic',
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());

  await test('the built interface starts as the browser editor', async () => {
    await page.goto(`${origin}/`);
    await page.waitForSelector('[data-platform="web"]', { timeout: 10_000 });
    const fontsReady = await page.evaluate(async () => {
      const sans = await document.fonts.load('13px "Inter Variable"', 'Aa');
      const mono = await document.fonts.load('13px "JetBrains Mono Variable"', 'Aa');
      return sans.length > 0 && mono.length > 0;
    });
    expectEqual(fontsReady, true, 'fonts');
  });

  await test('the in-page H.264 export road hands over an Annex-B stream of every frame', () => h264RoadTest(page, origin, expectEqual));

  await test('commands go to the browser module and the file store survives a reload', async () => {
    const chunks = [];
    page.on('request', (r) => {
      if (/browserCommands-[\w-]+\.js$/.test(r.url())) chunks.push(r.url());
    });
    await page.goto(`${origin}/probe/`);
    await page.waitForFunction(() => document.title === 'probe ready');
    expectEqual(await page.evaluate(() => [window.probe.isWeb, window.probe.isDesktop()]), [true, false], 'switch');
    expectEqual(chunks.length, 0, 'browser module loaded before the first command');
    const saved = await page.evaluate(() => window.probe.call('save_draft', { draft: { id: 'draft_1', name: 'Morning ride' } }));
    expectEqual(saved, { ok: true, value: null }, 'save_draft');
    expectEqual(chunks.length, 1, 'browser module loads on first use');
    const path = await page.evaluate(() => window.probe.drop('ride.gpx', '<gpx/>'));
    const refused = await page.evaluate(() => window.probe.call('video_write'));
    expectEqual(refused, { ok: false, error: 'The browser does not provide video_write.' }, 'video_write');
    const parsed = await page.evaluate((p) => window.probe.call('parse_telemetry', { path: p }), path);
    expectEqual(parsed, { ok: false, error: 'Unable to load the telemetry parser. Reload and try again.' }, 'parse without worker');

    await page.reload();
    await page.waitForFunction(() => document.title === 'probe ready');
    const drafts = await page.evaluate(() => window.probe.call('list_drafts'));
    expectEqual(drafts, { ok: true, value: [{ id: 'draft_1', name: 'Morning ride' }] }, 'drafts after reload');
    expectEqual(await page.evaluate((p) => window.probe.read(p), path), '<gpx/>', 'dropped file after reload');
    const exists = await page.evaluate((p) => window.probe.call('file_exists', { path: p }), path);
    expectEqual(exists, { ok: true, value: true }, 'file_exists after reload');
  });

  await test('browser parsing follows the worker script contract', async () => {
    workerScript = `self.onmessage = async (e) => {
      const { file, gate, operation } = e.data;
      if (file.name.startsWith('bad')) self.postMessage({ error: 'failed to parse gpx: truncated' });
      else self.postMessage({ value: { name: file.name, operation, gate, text: await file.text() } });
    };`;
    try {
      const good = await page.evaluate(() => window.probe.drop('ride.gpx', '<gpx/>'));
      const bad = await page.evaluate(() => window.probe.drop('bad.gpx', ''));
      const gate = { a: { lat: 1, lon: 2 }, b: { lat: 3, lon: 4 } };
      const parsed = await page.evaluate(([p, g]) => window.probe.call('parse_telemetry', { path: p, gate: g }), [good, gate]);
      expectEqual(parsed, { ok: true, value: { name: 'ride.gpx', operation: 'parse', gate, text: '<gpx/>' } }, 'parse');
      const span = await page.evaluate((p) => window.probe.call('video_time_span', { path: p }), good);
      expectEqual(span.value.operation, 'timeSpan', 'time span operation');
      const failed = await page.evaluate((p) => window.probe.call('parse_telemetry', { path: p }), bad);
      expectEqual(failed, { ok: false, error: 'failed to parse gpx: truncated' }, 'worker error');
    } finally {
      workerScript = null;
    }
  });

  await test('the frame rate of a picked clip is read in the browser', async () => {
    if (!existsSync(clip)) throw new Error(`the clip fixture ${clip} is missing (set TESSALOOM_FIXTURES to the fixtures folder)`);
    const path = await page.evaluate(() => window.probe.dropFetched('/fixtures/karma.mp4', 'karma.mp4'));
    const fps = await page.evaluate((p) => window.probe.call('video_fps', { path: p }), path);
    if (!fps.ok || Math.abs(fps.value - 30000 / 1001) > 0.05) throw new Error(`video_fps: ${JSON.stringify(fps)}`);
    const none = await page.evaluate(async () => window.probe.call('video_fps', { path: await window.probe.drop('a.gpx', '<gpx/>') }));
    expectEqual(none, { ok: true, value: null }, 'video_fps of a non-video');
  });

  await test('typed colours are normalised by the canvas', async () => {
    const shown = await page.evaluate(() => [
      window.probe.typedColor('red', 1, false),
      window.probe.typedColor('rgba(255, 0, 0, 0.5)', 1, false),
      window.probe.typedColor('steelblue', 0.25, false),
      window.probe.typedColor('#abc', 1, false),
      window.probe.typedColor('#abc', 1, true),
      window.probe.typedColor('not a colour', 1, true),
    ]);
    expectEqual(shown, ['#ff0000', '#ff000080', '#4682b440', null, '#aabbcc', null], 'colours');
  });

  // The kind table offers 284 kind and variant pairs.
  const GAUGE_VARIANT_COUNT = 284;
  await test('every gauge kind and variant is created, re-fitted and animated in the built interface', async () => {
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => !!window.__tessaloomAutomation?.gauges);
    const summary = await page.evaluate(checkGaugeCatalogue);
    expectEqual(summary.problems, [], 'problems');
    expectEqual([summary.created, summary.sameAfterSwitch, summary.evaluated], [GAUGE_VARIANT_COUNT * 2, GAUGE_VARIANT_COUNT * 2, 1000], 'counts');
    expectEqual(await page.evaluate(checkIconRasters), { icons: 27, bad: [] }, 'icon rasters');
  });

  await page.goto(`${origin}/`);
  await page.waitForFunction(() => !!window.__tessaloomAutomation?.render);
  for (const [name, sheet] of Object.entries(CONTACT_SHEETS)) {
    await test(`the ${name} contact sheet matches its reference image`, async () => {
      const drawn = await page.evaluate(drawContactSheet, sheet);
      expectEqual(drawn.failures, [], 'failures');
      const png = Buffer.from(drawn.png.slice(drawn.png.indexOf(',') + 1), 'base64');
      const { written } = compareWithReference(name, png, drawn.cells);
      if (written) console.log(`     wrote ${written}`);
    });
  }

  await test('a path gauge draws each loopback tile inside the rectangle its layout gives', async () => {
    const tiled = await context.newPage();
    try {
      await tiled.addInitScript((hosts) => {
        window.__TESSALOOM_SERVICES__ = hosts;
      }, { osmTiles: `${origin}/tiles` });
      await tiled.goto(`${origin}/`);
      await tiled.waitForFunction(() => !!window.__tessaloomAutomation?.render);
      const drawn = await tiled.evaluate(drawPathOverTiles);
      expectEqual(drawn.left, 0, 'tiles still loading');
      if (drawn.tiles.length < 2) throw new Error(`only ${drawn.tiles.length} tiles in the layout`);
      // The route and its marker may cover a probe or two.
      expectEqual(drawn.tiles.filter((t) => t.hits < 3), [], 'tiles whose colour is not in their rectangle');
    } finally {
      await tiled.close();
    }
  });

  await editorBrowserTests({ test, context, origin, fixtures, setWorker: (script) => { workerScript = script; }, expectEqual });
  await stageBrowserTests({ test, context, origin, expectEqual });
  await webProjectsBrowserTests({ test, context, origin, expectEqual });
  await browserExportTests({ test, context, expectEqual });
  await resolveBridgeTests({ test, context, expectEqual });
} catch (error) {
  results.push(['set-up', error]);
  console.log(`FAIL set-up\n     ${error?.stack ?? error}`);
} finally {
  await context?.close().catch(() => undefined);
  server.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(probeDist, { recursive: true, force: true });
}

const failed = results.filter(([, e]) => e).length;
console.log(`browser: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
