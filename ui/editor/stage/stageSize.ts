import type { Resolution } from '../../app/store';

export const RULER_SIZE = 22;
const MARGIN = 48;

// The largest frame of the project's aspect that fits the container.
export function stageSize(width: number, height: number, resolution: Resolution, rulers: boolean): { width: number; height: number } {
  const extra = MARGIN + (rulers ? RULER_SIZE : 0);
  const roomW = width - extra;
  const roomH = height - extra;
  const aspect = resolution.width / resolution.height;
  let w = roomW;
  let h = w / aspect;
  if (h > roomH) {
    h = roomH;
    w = h * aspect;
  }
  return { width: Math.max(100, w), height: Math.max(60, h) };
}
