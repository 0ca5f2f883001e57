// Map tiles on the page in the real window: 64 tiles answered from the native
// disk cache and decoded, and recolorTile on a decoded OSM-like tile.
// Run under a display: xvfb-run -a node tests/e2e/maps-bench.mjs
import { deflateSync } from 'node:zlib';
import { startSession } from './driver.mjs';
import { startFakeWeb } from './fakeWeb.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 9);

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// A 256 x 256 tile in OSM's colours: land, roads, water, buildings.
function osmLikeTile(seed) {
  const rows = [];
  for (let y = 0; y < 256; y++) {
    const row = Buffer.alloc(1 + 256 * 3);
    for (let x = 0; x < 256; x++) {
      const v = (x * 7 + y * 13 + seed) % 97;
      const rgb = v < 10 ? [170, 211, 223] : v < 20 ? [255, 255, 255] : v < 30 ? [217, 208, 201] : [242, 239, 233];
      row.set(rgb, 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(256, 0);
  header.writeUInt32BE(256, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

const tiles = Array.from({ length: 8 }, (_, i) => osmLikeTile(i));
const fake = await startFakeWeb((request) => ({ body: tiles[request.url.length % tiles.length] }));
const session = await startSession({ env: { TESSALOOM_OSM_TILES: fake.base } });
try {
  for (let i = 0; i < 200 && !(await session.execute('return !!window.__tessaloomMaps;')); i++) await new Promise((r) => setTimeout(r, 50));
  const result = await session.run(`
    const maps = window.__tessaloomMaps;
    const { invoke } = window.__tessaloomAutomation;
    const rounds = args[0];
    const coords = [];
    for (let x = 0; x < 8; x++) for (let y = 0; y < 8; y++) coords.push([12, 2000 + x, 1400 + y]);
    for (const [z, x, y] of coords) await invoke('fetch_map_tile', { provider: 'osm', z, x, y, key: null });
    const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
    const load = [];
    for (let r = 0; r < rounds; r++) {
      maps.resetTileLoaderForTests();
      const t0 = performance.now();
      const ok = await Promise.all(coords.map(([z, x, y]) => maps.loadTile('osm', z, x, y)));
      load.push(performance.now() - t0);
      if (!ok.every(Boolean)) throw 'a tile failed';
    }
    const image = maps.getTile('osm', 12, 2000, 1400);
    const recolor = [];
    // Ten tiles per sample: the web view's clock ticks in whole milliseconds.
    for (let r = 0; r < 24; r++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) {
        const canvas = maps.recolorTile(image, i % 2 ? 'dark' : 'light');
        canvas.getContext('2d').getImageData(0, 0, 1, 1);
      }
      recolor.push((performance.now() - t0) / 10);
    }
    const fetchOnly = [];
    for (let r = 0; r < rounds; r++) {
      const t0 = performance.now();
      await Promise.all(coords.map(([z, x, y]) => invoke('fetch_map_tile', { provider: 'osm', z, x, y, key: null })));
      fetchOnly.push(performance.now() - t0);
    }
    const bytes = new Uint8Array(await invoke('fetch_map_tile', { provider: 'osm', z: 12, x: 2000, y: 1400, key: null }));
    const decodeOnly = [];
    for (let r = 0; r < 20; r++) {
      const t0 = performance.now();
      const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      const img = new Image();
      await new Promise((ok, fail) => { img.onload = ok; img.onerror = fail; img.src = url; });
      URL.revokeObjectURL(url);
      decodeOnly.push(performance.now() - t0);
    }
    const pixels = new Uint8ClampedArray(256 * 256 * 4).fill(200);
    const pixelsOnly = [];
    for (let r = 0; r < 24; r++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) maps.recolorPixels(pixels, 'dark');
      pixelsOnly.push((performance.now() - t0) / 10);
    }
    return { load: median(load), recolor: median(recolor.slice(4)), fetchOnly: median(fetchOnly),
      decodeOnly: median(decodeOnly), pixelsOnly: median(pixelsOnly.slice(4)) };`, ROUNDS);
  if (result.thrown) throw new Error(result.thrown);
  console.log(`64 cached tiles fetched and decoded on the page: median ${result.value.load.toFixed(1)} ms (aim <= 150 ms)`);
  console.log(`recolorTile in the web view: median ${result.value.recolor.toFixed(2)} ms (aim <= 3 ms)`);
  console.log(`  of which: 64 fetch_map_tile calls alone ${result.value.fetchOnly.toFixed(1)} ms, one decode ` +
    `${result.value.decodeOnly.toFixed(2)} ms, recolorPixels alone ${result.value.pixelsOnly.toFixed(2)} ms`);
} finally {
  await session.close();
  await fake.stop();
}
