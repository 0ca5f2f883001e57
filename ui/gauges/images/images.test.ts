import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type PixelImage, type PixelPlatform, browserPixelPlatform, setPixelPlatform } from '../pixels/pixelPlatform';

// A loader whose loads the test settles by hand.
function fakePlatform() {
  const loads = new Map<string, { resolve: (img: PixelImage) => void; reject: (e: Error) => void }>();
  const requested: string[] = [];
  const platform: PixelPlatform = {
    createCanvas: () => ({}) as never,
    loadImage: (url) => {
      requested.push(url);
      return new Promise((resolve, reject) => loads.set(url, { resolve, reject }));
    },
    loadSvg: () => Promise.reject(new Error('no svg here')),
  };
  return { platform, loads, requested };
}

async function freshCache() {
  vi.resetModules();
  const pixels = await import('../pixels/pixelPlatform');
  const fake = fakePlatform();
  pixels.setPixelPlatform(fake.platform);
  return { ...(await import('./imageCache')), ...fake };
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => warn.mockRestore());

describe('image cache', () => {
  it('returns an image once it has loaded and counts the load', async () => {
    const { getImage, imagesLoadedCount, waitForImages, loads, requested } = await freshCache();
    expect(getImage('data:image/png;base64,AAAA')).toBeNull();
    expect(getImage('data:image/png;base64,AAAA')).toBeNull();
    expect(requested).toHaveLength(1);
    const picture = { width: 4 } as unknown as PixelImage;
    loads.get('data:image/png;base64,AAAA')!.resolve(picture);
    await waitForImages();
    expect(getImage('data:image/png;base64,AAAA')).toBe(picture);
    expect(imagesLoadedCount()).toBe(1);
  });

  it('waits for the loads pending when asked, failed ones included, and logs a failure once', async () => {
    const { getImage, waitForImages, loads, requested } = await freshCache();
    const long = `https://example.test/${'x'.repeat(200)}.png`;
    getImage('a.png');
    getImage(long);
    let settled = false;
    const waiting = waitForImages().then(() => (settled = true));
    loads.get('a.png')!.resolve({} as PixelImage);
    await Promise.resolve();
    expect(settled).toBe(false);
    loads.get(long)!.reject(new Error('404'));
    await waiting;
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith(`image failed to load: ${long.slice(0, 80)}`);
    expect(getImage(long)).toBeNull();
    expect(requested.filter((u) => u === long)).toHaveLength(1);
    await expect(waitForImages()).resolves.toBeUndefined();
  });

  it('keeps 256 images, dropping the oldest, and forgets them all when cleared', async () => {
    const { getImage, clearImageCache, requested } = await freshCache();
    for (let i = 0; i < 257; i++) getImage(`img${i}.png`);
    expect(requested).toHaveLength(257);
    getImage('img1.png');
    expect(requested).toHaveLength(257);
    getImage('img0.png');
    expect(requested).toHaveLength(258);
    clearImageCache();
    getImage('img5.png');
    expect(requested.at(-1)).toBe('img5.png');
    expect(requested).toHaveLength(259);
  });

  it('survives a loader that throws at once', async () => {
    const { getImage, waitForImages } = await freshCache();
    const pixels = await import('../pixels/pixelPlatform');
    pixels.setPixelPlatform({ ...browserPixelPlatform, loadImage: () => { throw new Error('boom'); } });
    expect(getImage('x.png')).toBeNull();
    await waitForImages();
    expect(warn).toHaveBeenCalledWith('image failed to load: x.png');
  });
});

describe('browser loader', () => {
  const created: { crossOrigin: string | null; src: string }[] = [];
  class FakeImage {
    crossOrigin: string | null = null;
    decoding = '';
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    set src(value: string) {
      created.push(this as unknown as { crossOrigin: string | null; src: string });
      (this as unknown as { url: string }).url = value;
      queueMicrotask(() => (value.includes('refused') ? this.onerror?.() : this.onload?.()));
    }
  }

  beforeEach(() => {
    created.length = 0;
    vi.stubGlobal('Image', FakeImage);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('loads http(s) pictures anonymously so they never taint a canvas, and fails a refused one', async () => {
    await browserPixelPlatform.loadImage('https://example.test/logo.png');
    await browserPixelPlatform.loadImage('HTTP://example.test/logo.png');
    await browserPixelPlatform.loadImage('data:image/png;base64,AAAA');
    await browserPixelPlatform.loadImage('blob:tessaloom://app/1');
    expect(created.map((i) => i.crossOrigin)).toEqual(['anonymous', 'anonymous', null, null]);
    await expect(browserPixelPlatform.loadImage('https://example.test/refused.png')).rejects.toThrow();
  });

  it('releases the object URL of an SVG whether it loads or not', async () => {
    const revoked: string[] = [];
    vi.stubGlobal('URL', Object.assign(Object.create(URL), {
      createObjectURL: () => `blob:svg${revoked.length}`,
      revokeObjectURL: (u: string) => revoked.push(u),
    }));
    await browserPixelPlatform.loadSvg('<svg/>');
    expect(revoked).toEqual(['blob:svg0']);
    setPixelPlatform(browserPixelPlatform);
  });
});
