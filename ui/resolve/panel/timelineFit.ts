// Render size from the open timeline, and where the rendered frame sits inside
// the timeline's frame.
import type { Layer, ResolveStatus } from '../index';

export interface RenderSize {
  width: number;
  height: number;
  fps: number;
}

const even = (v: number) => 2 * Math.round(v / 2);

// The project's shape kept inside the timeline frame; null without a usable
// timeline size and frame rate.
export function tlDims(
  status: Pick<ResolveStatus, 'width' | 'height' | 'fps'> | null,
  project: { width: number; height: number },
): RenderSize | null {
  const width = status?.width;
  const height = status?.height;
  const fps = status?.fps;
  if (!width || !height || !fps) return null;
  const { width: q, height: p } = project;
  if (width / height > q / p) return { width: even((height * q) / p), height, fps };
  return { width, height: even((width * p) / q), fps };
}

export interface ExportFrame {
  width: number;
  height: number;
  // A layer rectangle (fractions of the render frame) as fractions of this one.
  place(layer: Layer): Layer;
}

// The timeline's shape in render pixels, never smaller than the render; the
// render sits centred in it.
export function exportFrame(
  render: { width: number; height: number },
  status: Pick<ResolveStatus, 'width' | 'height'> | null,
): ExportFrame {
  const rw = render.width;
  const rh = render.height;
  const tw = status?.width || rw;
  const th = status?.height || rh;
  const k = Math.min(tw / rw, th / rh);
  const ew = Math.round(tw / k);
  const eh = Math.round(th / k);
  return {
    width: ew,
    height: eh,
    place: (layer) => ({
      ...layer,
      x: ((ew - rw) / 2 + layer.x * rw) / ew,
      y: ((eh - rh) / 2 + layer.y * rh) / eh,
      w: (layer.w * rw) / ew,
      h: (layer.h * rh) / eh,
    }),
  };
}
