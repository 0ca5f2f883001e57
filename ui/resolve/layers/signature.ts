// The name every file of one send shares: a hash of everything that decides
// the pixels, so a change anywhere gives new files and a new manifest.
import type { Gauge, Source } from '../../app/store/projectModel';
import { cyrb53 } from './cyrb53';

export interface SignatureInput {
  mode: string;
  width: number;
  height: number;
  fps: number;
  container: string;
  background: string;
  fillBg: boolean;
  gpu: boolean;
  proresFast: boolean;
  inSec: number;
  outSec: number;
  unitSystem: string;
  inPoint?: number;
  outPoint?: number;
  duration: number;
  gauges: readonly Gauge[];
  sources: readonly Source[];
}

export function layersSignature(s: SignatureInput, now: () => number = Date.now): string {
  const ranged: { inPoint?: number; outPoint?: number } = {};
  if (s.inPoint !== undefined) ranged.inPoint = s.inPoint;
  if (s.outPoint !== undefined) ranged.outPoint = s.outPoint;
  let text: string | undefined;
  try {
    text = JSON.stringify({
      v: 3, mode: s.mode, width: s.width, height: s.height, fps: s.fps, fmt: s.container, background: s.background,
      fillBg: s.fillBg, useGpu: s.gpu, proresFast: s.proresFast, inSec: s.inSec, outSec: s.outSec, unitSystem: s.unitSystem,
      ...ranged, duration: s.duration, gauges: s.gauges, sources: s.sources,
    });
  } catch {
    text = undefined;
  }
  return cyrb53(text ?? `run-${now()}-${s.gauges.length}`);
}
