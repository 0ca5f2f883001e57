// The picture of a project on the home: a video frame under the overlay.
import { saveBinaryFile } from '../app/commands';
import { fileSrc } from '../app/dialogs';
import { useAppStore } from '../app/store';
import { waitForImages } from '../gauges/images/imageCache';
import { renderUntilTilesLoaded } from '../maps/tileLoader';
import { drawOverlay, makeRenderEnv } from '../gauges/render';
import { thumbnailPathFor } from './projectsHome';
import { rememberThumbnailWrite } from './thumbnailWrites';

export const THUMB_WIDTH = 640;
const QUALITY = 0.82;
const FRAME_TIMEOUT_MS = 4000;

export function thumbnailSize(width: number, height: number): { width: number; height: number } {
  const aspect = width > 0 && height > 0 ? width / height : 16 / 9;
  return { width: THUMB_WIDTH, height: Math.max(1, Math.round(THUMB_WIDTH / aspect)) };
}

function grabFrame(path: string, time: number): Promise<HTMLVideoElement | null> {
  return new Promise((resolve) => {
    const video = document.createElement('video');
    let done = false;
    const finish = (ok: boolean) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      resolve(ok ? video : null);
    };
    const timer = setTimeout(() => finish(false), FRAME_TIMEOUT_MS);
    video.muted = true;
    video.preload = 'auto';
    video.crossOrigin = 'anonymous';
    video.onerror = () => finish(false);
    video.onloadedmetadata = () => {
      const end = Number.isFinite(video.duration) ? video.duration : time;
      video.currentTime = Math.max(0, Math.min(time, end - 0.1));
    };
    video.onseeked = () => finish(video.videoWidth > 0);
    video.src = fileSrc(path);
  });
}

function encode(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => {
    try {
      canvas.toBlob((blob) => resolve(blob), 'image/jpeg', QUALITY);
    } catch {
      resolve(null);
    }
  });
}

async function renderThumbnail(): Promise<Blob | null> {
  const s = useAppStore.getState();
  const { width, height } = thumbnailSize(s.project.resolution.width, s.project.resolution.height);
  const t = s.currentTime > 0 ? s.currentTime : s.duration * 0.4;
  const video = s.project.videoPath && !s.videoMissing ? await grabFrame(s.project.videoPath, t) : null;
  if (!video && s.gauges.length === 0) return null;

  const overlay = document.createElement('canvas');
  overlay.width = width;
  overlay.height = height;
  const octx = overlay.getContext('2d');
  if (octx) {
    const env = makeRenderEnv({
      W: width, H: height, t, unitSystem: s.project.unitSystem, duration: s.duration,
      inPoint: s.project.inPoint, outPoint: s.project.outPoint, sources: s.sources,
    });
    // The first pass starts the image loads the gauges need; map gauges are
    // then drawn again until their tiles are in (bounded by the tile loader).
    drawOverlay(octx, s.gauges, env);
    await waitForImages().catch(() => undefined);
    await renderUntilTilesLoaded(() => drawOverlay(octx, s.gauges, env)).catch(() => undefined);
  }
  const draw = (withFrame: boolean) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    if (!ctx) return canvas;
    ctx.fillStyle = '#0b0c0e';
    ctx.fillRect(0, 0, width, height);
    if (withFrame && video) {
      const scale = Math.max(width / video.videoWidth, height / video.videoHeight);
      const w = video.videoWidth * scale;
      const h = video.videoHeight * scale;
      ctx.drawImage(video, (width - w) / 2, (height - h) / 2, w, h);
    }
    ctx.drawImage(overlay, 0, 0);
    return canvas;
  };
  // A frame the page may not read back taints the canvas; the overlay alone
  // still makes a thumbnail.
  return (video ? await encode(draw(true)) : null) ?? (await encode(draw(false)));
}

export function saveProjectThumbnail(projectPath: string): void {
  const path = thumbnailPathFor(projectPath);
  if (!path) return;
  const write = (async () => {
    const blob = await renderThumbnail();
    if (blob) await saveBinaryFile(path, new Uint8Array(await blob.arrayBuffer()));
  })();
  rememberThumbnailWrite(write);
  write.catch(() => undefined);
}
