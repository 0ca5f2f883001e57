// The page's tile cache: decoded tiles kept in least-recently-used order, a
// queue six wide, three attempts per tile, a pause after a run of failures,
// and the render wait that keeps exports from writing frames with tiles missing.
import { fetchMapTile } from '../app/commands';
import { isDesktop } from '../app/platform';
import { cartoKeyFor, replaceMapCartoKey } from './cartoKey';
import { tileSource } from './coverage';
import { blankTile, recolorTile } from './recolor';
import { loadTileImage, tileImageSource } from './tileImage';
import { browserTileUrl, isNotFoundError } from './tileUrls';

export const PRELOAD_IMAGE_LIMIT = 512;
export const MAX_TILE_TRIES = 3;
export const TILE_RETRY_DELAY_MS = 400;
export const TILE_FAIL_LIMIT = 12;
export const TILE_COOLDOWN_MS = 30_000;
export const TILE_QUEUE_WIDTH = 6;
export const RENDER_WAIT_MS = 20_000;
const RENDER_PASSES = 3;

interface TileEntry {
  img: CanvasImageSource | null;
  ready: boolean;
  failed: boolean;
  tries: number;
  done: Promise<void>;
  settle: () => void;
}

type Job = () => Promise<void>;

const tileCache = new Map<string, TileEntry>();
const tileQueue: Job[] = [];
let running = 0;
let generation = 0;
let holds = 0;
let failuresInARow = 0;
let lastFailureAt = 0;
let collecting: Set<Promise<void>> | null = null;

export function wrapTileX(x: number, z: number): number {
  const n = 2 ** z;
  return ((x % n) + n) % n;
}

const tileKey = (provider: string, z: number, x: number, y: number) => `${provider}/${z}/${x}/${y}`;

function pumpTileQueue(): void {
  while (running < TILE_QUEUE_WIDTH && tileQueue.length > 0) {
    const job = tileQueue.shift()!;
    running++;
    void job().finally(() => {
      running--;
      pumpTileQueue();
    });
  }
}

function enqueue(job: Job): void {
  tileQueue.push(job);
  pumpTileQueue();
}

function checkTileCooldown(): void {
  if (lastFailureAt && Date.now() - lastFailureAt >= TILE_COOLDOWN_MS) retryFailedTiles();
}

export function retryFailedTiles(): void {
  let removed = 0;
  for (const [key, entry] of tileCache) {
    if (entry.failed) {
      tileCache.delete(key);
      removed++;
    }
  }
  failuresInARow = 0;
  lastFailureAt = 0;
  if (removed > 0) generation++;
}

export function tileGeneration(): number {
  checkTileCooldown();
  return generation;
}

export function holdTileCache(): () => void {
  holds++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holds--;
  };
}

export function setMapCartoKey(key: string): void {
  if (!replaceMapCartoKey(key)) return;
  for (const cacheKey of [...tileCache.keys()]) {
    if (cacheKey.startsWith('carto')) tileCache.delete(cacheKey);
  }
  generation++;
}

async function fetchTileImage(provider: string, z: number, x: number, y: number): Promise<CanvasImageSource> {
  if (provider === 'osm-dark' || provider === 'osm-light') {
    return recolorTile(await loadTileImage('osm', z, x, y), provider === 'osm-dark' ? 'dark' : 'light');
  }
  if (provider === 'satellite') {
    if (!tileSource(provider, z, x, y)) return blankTile();
    try {
      return await loadTileImage('usgs-imagery', z, x, y);
    } catch (error) {
      if (!isDesktop() || isNotFoundError(error)) return blankTile();
      throw error;
    }
  }
  return loadTileImage(provider, z, x, y);
}

async function loadTileAttempt(entry: TileEntry, provider: string, z: number, x: number, y: number): Promise<void> {
  entry.tries++;
  checkTileCooldown();
  if (failuresInARow >= TILE_FAIL_LIMIT) {
    entry.tries = MAX_TILE_TRIES;
    entry.failed = true;
    failuresInARow++;
    entry.settle();
    return;
  }
  try {
    entry.img = await fetchTileImage(provider, z, x, y);
    entry.ready = true;
    failuresInARow = 0;
    entry.settle();
  } catch {
    if (entry.tries < MAX_TILE_TRIES) {
      setTimeout(() => enqueue(() => loadTileAttempt(entry, provider, z, x, y)), TILE_RETRY_DELAY_MS * entry.tries);
      return;
    }
    entry.failed = true;
    failuresInARow++;
    lastFailureAt = Date.now();
    entry.settle();
  }
}

function evictSettled(): void {
  for (const [key, entry] of tileCache) {
    if (tileCache.size <= PRELOAD_IMAGE_LIMIT) return;
    if (entry.ready || entry.failed) tileCache.delete(key);
  }
}

function tileEntry(provider: string, z: number, rawX: number, y: number): TileEntry {
  const x = wrapTileX(rawX, z);
  const key = tileKey(provider, z, x, y);
  const cached = tileCache.get(key);
  if (cached) {
    tileCache.delete(key);
    tileCache.set(key, cached);
    return cached;
  }
  let settle = () => {};
  const done = new Promise<void>((resolve) => {
    settle = resolve;
  });
  const entry: TileEntry = { img: null, ready: false, failed: false, tries: 0, done, settle };
  tileCache.set(key, entry);
  if (holds === 0 && tileCache.size > PRELOAD_IMAGE_LIMIT) evictSettled();
  enqueue(() => loadTileAttempt(entry, provider, z, x, y));
  return entry;
}

export function getTile(provider: string, z: number, x: number, y: number): CanvasImageSource | null {
  const entry = tileEntry(provider, z, x, y);
  if (!entry.ready && !entry.failed && collecting) collecting.add(entry.done);
  return entry.ready ? entry.img : null;
}

export function isTilePending(provider: string, z: number, x: number, y: number): boolean {
  const entry = tileCache.get(tileKey(provider, z, wrapTileX(x, z), y));
  return !!entry && !entry.ready && !entry.failed;
}

export async function loadTile(provider: string, z: number, x: number, y: number): Promise<boolean> {
  const entry = tileEntry(provider, z, x, y);
  await entry.done;
  return entry.ready;
}

async function fetchTileBytes(source: string, z: number, x: number, y: number): Promise<void> {
  const injected = tileImageSource();
  if (injected) {
    await injected(source, z, x, y);
    return;
  }
  if (isDesktop()) {
    await fetchMapTile(source, z, x, y, cartoKeyFor(source));
    return;
  }
  const reply = await fetch(browserTileUrl(source, z, x, y, cartoKeyFor(source)));
  if (!reply.ok && !(source === 'usgs-imagery' && reply.status === 404)) {
    throw new Error(`tile server returned ${reply.status}`);
  }
}

export async function prefetchTile(provider: string, z: number, rawX: number, y: number): Promise<boolean> {
  const x = wrapTileX(rawX, z);
  const cached = tileCache.get(tileKey(provider, z, x, y));
  if (cached) {
    await cached.done;
    return cached.ready;
  }
  const source = tileSource(provider, z, x, y);
  if (!source) return true;
  return new Promise<boolean>((resolve) => {
    enqueue(async () => {
      checkTileCooldown();
      if (failuresInARow >= TILE_FAIL_LIMIT) {
        resolve(false);
        return;
      }
      try {
        await fetchTileBytes(source, z, x, y);
        failuresInARow = 0;
        resolve(true);
      } catch (error) {
        if (source === 'usgs-imagery' && isNotFoundError(error)) {
          failuresInARow = 0;
          resolve(true);
          return;
        }
        failuresInARow++;
        lastFailureAt = Date.now();
        resolve(false);
      }
    });
  });
}

export async function renderUntilTilesLoaded(draw: () => void, timeLimitMs = RENDER_WAIT_MS): Promise<number> {
  const deadline = Date.now() + timeLimitMs;
  for (let pass = 1; ; pass++) {
    const pending = new Set<Promise<void>>();
    collecting = pending;
    try {
      draw();
    } finally {
      collecting = null;
    }
    const left = deadline - Date.now();
    if (pending.size === 0 || left <= 0 || pass === RENDER_PASSES) return pending.size;
    let timer: ReturnType<typeof setTimeout> | undefined;
    await Promise.race([
      Promise.all(pending),
      new Promise<void>((resolve) => {
        timer = setTimeout(resolve, left);
      }),
    ]);
    clearTimeout(timer);
  }
}

// Tests start every case from an empty loader.
export function resetTileLoaderForTests(): void {
  tileCache.clear();
  tileQueue.length = 0;
  running = 0;
  generation = 0;
  holds = 0;
  failuresInARow = 0;
  lastFailureAt = 0;
  collecting = null;
  replaceMapCartoKey('');
}

export function tileCacheSize(): number {
  return tileCache.size;
}
