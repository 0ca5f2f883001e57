import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const loads: string[] = [];
const fetches: string[] = [];
let answer: (provider: string, z: number, x: number, y: number) => Promise<CanvasImageSource> = async () => ({}) as CanvasImageSource;

vi.mock('../app/platform', () => ({ isDesktop: () => true, isWeb: false }));
vi.mock('./tileImage', () => ({
  TILE_LOAD_TIMEOUT_MS: 15_000,
  tileImageSource: () => null,
  loadTileImage: (provider: string, z: number, x: number, y: number) => {
    loads.push(`${provider}/${z}/${x}/${y}`);
    return answer(provider, z, x, y);
  },
}));
vi.mock('../app/commands', () => ({
  fetchMapTile: async (provider: string, z: number, x: number, y: number, key: string | null) => {
    fetches.push(`${provider}/${z}/${x}/${y} ${key}`);
    return new ArrayBuffer(4);
  },
}));
const BLANK = { blank: true } as unknown as HTMLCanvasElement;
vi.mock('./recolor', () => ({
  blankTile: () => BLANK,
  recolorTile: (img: CanvasImageSource, mode: string) => ({ recolored: mode, img }),
}));

const loader = await import('./tileLoader');
const { getTile, holdTileCache, isTilePending, loadTile, prefetchTile, renderUntilTilesLoaded, retryFailedTiles,
  setMapCartoKey, tileGeneration } = loader;

// Lets every queued job and promise run.
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  loader.resetTileLoaderForTests();
  loads.length = 0;
  fetches.length = 0;
  answer = async () => ({}) as CanvasImageSource;
});

afterEach(() => {
  vi.useRealTimers();
});

describe('tile loader', () => {
  it('wraps columns past the antimeridian', async () => {
    expect(await loadTile('osm', 2, 5, 1)).toBe(true);
    expect(await loadTile('osm', 2, -3, 1)).toBe(true);
    expect(loads).toEqual(['osm/2/1/1']);
    expect(isTilePending('osm', 2, 9, 1)).toBe(false);
  });

  it('keeps six requests in flight', async () => {
    const waiting: (() => void)[] = [];
    answer = () => new Promise((resolve) => waiting.push(() => resolve({} as CanvasImageSource)));
    for (let x = 0; x < 10; x++) getTile('osm', 4, x, 0);
    await settle();
    expect(loads.length).toBe(6);
    waiting.shift()!();
    await settle();
    expect(loads.length).toBe(7);
  });

  it('evicts the least recently used settled tile at the 513th, unless held', async () => {
    for (let x = 0; x < 512; x++) await loadTile('osm', 10, x, 0);
    getTile('osm', 10, 0, 0); // used again: now the newest
    await loadTile('osm', 10, 600, 0);
    expect(loader.tileCacheSize()).toBe(512);
    expect(isTilePending('osm', 10, 1, 0)).toBe(false);
    loads.length = 0;
    await loadTile('osm', 10, 0, 0);
    expect(loads).toEqual([]);
    await loadTile('osm', 10, 1, 0);
    expect(loads).toEqual(['osm/10/1/0']);

    const release = holdTileCache();
    for (let x = 700; x < 720; x++) await loadTile('osm', 10, x, 0);
    expect(loader.tileCacheSize()).toBe(532);
    release();
    release();
    await loadTile('osm', 10, 800, 0);
    expect(loader.tileCacheSize()).toBe(512);
  });

  it('retries after 400 and 800 ms and ends ready', async () => {
    let attempt = 0;
    answer = async () => {
      attempt++;
      if (attempt < 3) throw new Error('tile decode failed');
      return {} as CanvasImageSource;
    };
    const done = loadTile('osm', 3, 1, 1);
    await settle();
    expect(attempt).toBe(1);
    await vi.advanceTimersByTimeAsync(399);
    expect(attempt).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(attempt).toBe(2);
    await vi.advanceTimersByTimeAsync(799);
    expect(attempt).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(await done).toBe(true);
    expect(tileGeneration()).toBe(0);
  });

  it('stops asking after 12 failed tiles and retries them 30 s after the last failure', async () => {
    answer = async () => {
      throw new Error('tile server returned 500');
    };
    const results = Array.from({ length: 12 }, (_, x) => loadTile('osm', 5, x, 0));
    await vi.advanceTimersByTimeAsync(2000);
    expect(await Promise.all(results)).toEqual(Array(12).fill(false));
    expect(loads.length).toBe(36);
    loads.length = 0;
    expect(await loadTile('osm', 5, 20, 0)).toBe(false);
    expect(await prefetchTile('osm', 5, 21, 0)).toBe(false);
    expect(loads).toEqual([]);
    expect(fetches).toEqual([]);
    expect(isTilePending('osm', 5, 0, 0)).toBe(false);

    answer = async () => ({}) as CanvasImageSource;
    await vi.advanceTimersByTimeAsync(29_000);
    expect(tileGeneration()).toBe(0);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(tileGeneration()).toBe(1);
    expect(await loadTile('osm', 5, 0, 0)).toBe(true);
  });

  it('waits for the tiles a drawing asks for', async () => {
    await loadTile('osm', 6, 1, 1);
    let draws = 0;
    expect(await renderUntilTilesLoaded(() => { draws++; getTile('osm', 6, 1, 1); })).toBe(0);
    expect(draws).toBe(1);

    answer = () => new Promise(() => {});
    draws = 0;
    const left = renderUntilTilesLoaded(() => { draws++; getTile('osm', 6, 2, 2); });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await left).toBe(1);
    expect(draws).toBe(2);
  });

  it('does not count a tile that failed for good as missing', async () => {
    answer = async () => {
      throw new Error('tile decode failed');
    };
    await Promise.all([loadTile('osm', 7, 1, 1), vi.advanceTimersByTimeAsync(2000)]);
    expect(await renderUntilTilesLoaded(() => getTile('osm', 7, 1, 1))).toBe(0);
  });

  it('draws satellite tiles outside the United States blank without a request', async () => {
    const europe = { z: 6, x: 33, y: 22 };
    const florida = { z: 6, x: 17, y: 27 };
    expect(await loadTile('satellite', europe.z, europe.x, europe.y)).toBe(true);
    expect(getTile('satellite', europe.z, europe.x, europe.y)).toBe(BLANK);
    expect(await prefetchTile('satellite', 6, 34, 22)).toBe(true);
    expect(loads).toEqual([]);
    expect(await loadTile('satellite', florida.z, florida.x, florida.y)).toBe(true);
    expect(loads).toEqual(['usgs-imagery/6/17/27']);

    answer = async () => {
      throw 'tile server returned 404';
    };
    expect(await loadTile('satellite', 6, 16, 26)).toBe(true);
    expect(getTile('satellite', 6, 16, 26)).toBe(BLANK);
  });

  it('recolours OSM tiles for the dark and light looks', async () => {
    expect(await loadTile('osm-dark', 3, 1, 1)).toBe(true);
    expect(getTile('osm-dark', 3, 1, 1)).toMatchObject({ recolored: 'dark' });
    expect(loads).toEqual(['osm/3/1/1']);
  });

  it('drops the CARTO tiles when the key changes and sends the key with prefetches', async () => {
    setMapCartoKey('  first ');
    const generation = tileGeneration();
    await loadTile('carto-dark', 4, 1, 1);
    await loadTile('osm', 4, 1, 1);
    setMapCartoKey('first');
    expect(tileGeneration()).toBe(generation);
    setMapCartoKey('second');
    expect(tileGeneration()).toBe(generation + 1);
    loads.length = 0;
    await loadTile('carto-dark', 4, 1, 1);
    await loadTile('osm', 4, 1, 1);
    expect(loads).toEqual(['carto-dark/4/1/1']);

    expect(await prefetchTile('carto-light', 4, 2, 2)).toBe(true);
    expect(await prefetchTile('osm-dark', 4, 2, 2)).toBe(true);
    expect(fetches).toEqual(['carto-light/4/2/2 second', 'osm/4/2/2 null']);
    expect(loader.tileCacheSize()).toBe(2);
  });

  it('clears failed tiles on request and raises the generation only when it removed some', async () => {
    retryFailedTiles();
    expect(tileGeneration()).toBe(0);
    answer = async () => {
      throw new Error('tile decode failed');
    };
    await Promise.all([loadTile('osm', 8, 1, 1), vi.advanceTimersByTimeAsync(2000)]);
    retryFailedTiles();
    expect(tileGeneration()).toBe(1);
  });
});
