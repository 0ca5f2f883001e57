// Whether a canvas really applies ctx.filter. Some web views expose the
// property but ignore it on canvases that are not attached and shown, so
// each target canvas is tried once: blur a dot, read the pixels back.
import { createCanvas } from '../pixels/pixelPlatform';
import type { Ctx2D } from '../draw/context';

const verdicts = new WeakMap<object, boolean>();
const PROBE = 5;

function probe(ctx: Ctx2D): boolean {
  if (!('filter' in ctx)) return false;
  const canvas = ctx.canvas as { width: number; height: number };
  if (!(canvas.width >= PROBE && canvas.height >= PROBE)) return false;
  let kept: ImageData;
  try {
    kept = ctx.getImageData(0, 0, PROBE, PROBE);
  } catch {
    return false;
  }
  ctx.save();
  try {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(0, 0, PROBE, PROBE);
    ctx.clip();
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'copy';
    ctx.shadowColor = 'transparent';
    ctx.filter = 'blur(1px)';
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(2, 2, 1, 1);
    ctx.filter = 'none';
    const seen = ctx.getImageData(0, 0, PROBE, PROBE).data;
    // Without the filter the dot's neighbour stays empty.
    return seen[(2 * PROBE + 1) * 4 + 3] > 0 && seen[(2 * PROBE + 2) * 4 + 3] < 255;
  } catch {
    return false;
  } finally {
    ctx.restore();
    ctx.putImageData(kept, 0, 0);
  }
}

export function canvasFiltersWork(ctx: Ctx2D): boolean {
  const canvas = ctx.canvas as object;
  const known = verdicts.get(canvas);
  if (known !== undefined) return known;
  const verdict = probe(ctx);
  verdicts.set(canvas, verdict);
  return verdict;
}

let detached: boolean | undefined;

// Filters on a canvas that is never shown: what export, thumbnails and
// layers draw on.
export function canvasFilterSupported(): boolean {
  if (detached === undefined) {
    try {
      const ctx = createCanvas(PROBE, PROBE).getContext('2d') as Ctx2D | null;
      detached = ctx ? canvasFiltersWork(ctx) : false;
    } catch {
      detached = false;
    }
  }
  return detached;
}
