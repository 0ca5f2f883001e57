#!/usr/bin/env node
// Renders one gauge to a PNG from a Track (as `tessaloom-invoke parse_telemetry`
// prints it) and prints one JSON line per drawn text and per failure.
//   npm --prefix ui run render -- --track T.json --kind KIND [--variant V]
//     [--patch JSON] [--t SECONDS] [--frame WxH] [--units metric|imperial]
//     [--editing] [--tiles DIR] --out F.png
// --tiles DIR hands the tile loader the z/x/y.png files under DIR, for maps offline.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const cwd = process.env.INIT_CWD ?? process.cwd();

function fail(message) {
  console.error(`render: ${message}`);
  process.exit(2);
}

function parseArgs(argv) {
  const opts = { units: 'metric', frame: '1920x1080', editing: false };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--editing') {
      opts.editing = true;
      continue;
    }
    if (!arg.startsWith('--')) fail(`unexpected argument "${arg}"`);
    const value = argv[++i];
    if (value === undefined) fail(`${arg} needs a value`);
    opts[arg.slice(2)] = value;
  }
  const known = new Set(['track', 'kind', 'variant', 'patch', 't', 'frame', 'units', 'out', 'editing', 'tiles']);
  for (const key of Object.keys(opts)) if (!known.has(key)) fail(`unknown option --${key}`);
  if (!opts.kind) fail('--kind is required');
  if (!opts.out) fail('--out is required');
  const size = /^(\d+)x(\d+)$/.exec(opts.frame);
  if (!size) fail('--frame must be WIDTHxHEIGHT');
  opts.W = Number(size[1]);
  opts.H = Number(size[2]);
  if (!(opts.W > 0 && opts.H > 0 && opts.W <= 16384 && opts.H <= 16384)) fail('--frame must be between 1x1 and 16384x16384');
  if (opts.units !== 'metric' && opts.units !== 'imperial') fail('--units must be metric or imperial');
  if (opts.t !== undefined) {
    opts.t = Number(opts.t);
    if (!Number.isFinite(opts.t)) fail('--t must be a number of seconds');
  }
  if (opts.tiles !== undefined && !existsSync(resolve(cwd, opts.tiles))) fail('--tiles must name a folder of z/x/y.png tiles');
  if (opts.patch !== undefined) {
    try {
      opts.patch = JSON.parse(opts.patch);
    } catch (error) {
      fail(`--patch is not JSON: ${error.message}`);
    }
  }
  return opts;
}

const opts = parseArgs(process.argv.slice(2));
let track = null;
if (opts.track) {
  try {
    track = JSON.parse(readFileSync(resolve(cwd, opts.track), 'utf8'));
  } catch (error) {
    fail(`cannot read the track: ${error.message}`);
  }
  if (!track || typeof track !== 'object' || !Array.isArray(track.samples)) fail('the track has no samples list');
}

const server = await createServer({
  root: uiRoot,
  configFile: join(uiRoot, 'vite.config.ts'),
  logLevel: 'error',
  appType: 'custom',
  server: { middlewareMode: true, hmr: false, ws: false },
  optimizeDeps: { noDiscovery: true, include: [] },
});
try {
  const { renderGauge } = await server.ssrLoadModule('/tools/renderGauge.ts');
  const result = await renderGauge({
    track, kind: opts.kind, variant: opts.variant, patch: opts.patch, t: opts.t, W: opts.W, H: opts.H,
    units: opts.units, editing: opts.editing, tiles: opts.tiles ? resolve(cwd, opts.tiles) : undefined,
  });
  writeFileSync(resolve(cwd, opts.out), result.png);
  const round = (n) => Math.round(n * 100) / 100;
  for (const t of result.texts) {
    console.log(JSON.stringify({ text: t.text, x: round(t.x), y: round(t.y), size: round(t.size), color: t.color, alpha: round(t.alpha) }));
  }
  for (const message of result.failures) console.log(JSON.stringify({ failure: message }));
} finally {
  await server.close();
}
