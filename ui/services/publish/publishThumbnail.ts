// The listing's picture: the overlay alone on a transparent canvas, shrunk
// until its WebP (or PNG) fits the service's limit.
import { useAppStore } from '../../app/store';
import { waitForImages } from '../../gauges/images/imageCache';
import { drawOverlay, makeRenderEnv } from '../../gauges/render';
import { renderUntilTilesLoaded } from '../../maps/tileLoader';
import { visibleGauges } from './publishTemplate';

export const THUMB_LIMIT_BYTES = 524_288;
export const THUMB_DROPPED_NOTICE = 'Thumbnail too large — listing published without an image';
const MAX_WIDTH = 900;
const MIN_WIDTH = 200;

export type Thumbnail = string | null | 'too-large';

export function publishThumbnailSize(frameWidth: number, frameHeight: number): { width: number; height: number } {
  const width = frameWidth > 0 ? Math.min(MAX_WIDTH, frameWidth) : MAX_WIDTH;
  const given = frameWidth / frameHeight;
  const ratio = Number.isFinite(given) && given > 0 ? given : 16 / 9;
  return { width, height: Math.max(1, Math.round(width / ratio)) };
}

export interface ThumbCanvas {
  width: number;
  height: number;
  toDataURL(type: string, quality: number): string;
}

// Encodes, and while the picture is too large draws it at 75 % and tries
// again, down to 200 pixels wide.
export function fitThumbnail<C extends ThumbCanvas>(canvas: C, shrink: (from: C, width: number, height: number) => C): Thumbnail {
  let current = canvas;
  while (current.width >= MIN_WIDTH) {
    const url = current.toDataURL('image/webp', 0.85);
    if (!url.startsWith('data:image/webp') && !url.startsWith('data:image/png')) return null;
    const base64 = url.slice(url.indexOf(',') + 1);
    if ((base64.length * 3) / 4 <= THUMB_LIMIT_BYTES) return url;
    current = shrink(current, Math.round(current.width * 0.75), Math.max(1, Math.round(current.height * 0.75)));
  }
  return 'too-large';
}

function shrinkCanvas(from: HTMLCanvasElement, width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('2d')?.drawImage(from, 0, 0, width, height);
  return canvas;
}

export async function renderPublishThumbnail(): Promise<Thumbnail> {
  try {
    const s = useAppStore.getState();
    const gauges = visibleGauges(s.gauges);
    if (gauges.length === 0) return null;
    const { width, height } = publishThumbnailSize(s.project.resolution.width, s.project.resolution.height);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    const env = makeRenderEnv({
      W: width, H: height, t: s.currentTime, unitSystem: s.project.unitSystem, duration: s.duration,
      inPoint: s.project.inPoint, outPoint: s.project.outPoint, sources: s.sources,
    });
    const draw = () => {
      ctx.clearRect(0, 0, width, height);
      drawOverlay(ctx, gauges, env);
    };
    // The first pass starts the loads of images and map tiles the gauges need.
    draw();
    await waitForImages().catch(() => undefined);
    await renderUntilTilesLoaded(draw).catch(() => undefined);
    return fitThumbnail(canvas, shrinkCanvas);
  } catch {
    return null;
  }
}
