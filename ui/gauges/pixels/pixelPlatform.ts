// The one place canvases and images come from, so the same drawing code runs
// in the web view, in Chromium and in Node (where a test or tool installs a
// platform built on a Node canvas).

export type PixelCanvas = HTMLCanvasElement | OffscreenCanvas;
export type PixelImage = CanvasImageSource;

export interface PixelPlatform {
  createCanvas(width: number, height: number): PixelCanvas;
  // Settles with a decoded image, or rejects when it cannot be loaded.
  loadImage(url: string): Promise<PixelImage>;
  loadSvg(svg: string): Promise<PixelImage>;
  // Paths kept and re-stroked across frames; the page's own Path2D when absent.
  createPath?(): Path2D;
}

function loadElement(src: string, crossOrigin: boolean): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    // A remote picture must never taint a canvas that export or thumbnails
    // read back; a server that refuses CORS makes the load fail instead.
    if (crossOrigin) img.crossOrigin = 'anonymous';
    img.decoding = 'async';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('image failed to load'));
    img.src = src;
  });
}

export const browserPixelPlatform: PixelPlatform = {
  createCanvas(width, height) {
    if (typeof document !== 'undefined') {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      return canvas;
    }
    return new OffscreenCanvas(width, height);
  },
  loadImage: (url) => loadElement(url, /^https?:/i.test(url)),
  async loadSvg(svg) {
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    try {
      return await loadElement(url, false);
    } finally {
      URL.revokeObjectURL(url);
    }
  },
};

let platform: PixelPlatform = browserPixelPlatform;

// Returns the platform it replaces.
export function setPixelPlatform(next: PixelPlatform): PixelPlatform {
  const previous = platform;
  platform = next;
  return previous;
}

export function createCanvas(width: number, height: number): PixelCanvas {
  return platform.createCanvas(width, height);
}

export function createPath(): Path2D {
  return platform.createPath ? platform.createPath() : new Path2D();
}

// Never throws: a platform that fails at once gives a rejected promise.
export function loadImage(url: string): Promise<PixelImage> {
  try {
    return platform.loadImage(url);
  } catch (error) {
    return Promise.reject(error);
  }
}

export function loadSvgImage(svg: string): Promise<PixelImage> {
  try {
    return platform.loadSvg(svg);
  } catch (error) {
    return Promise.reject(error);
  }
}
