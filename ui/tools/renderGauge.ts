// One gauge drawn from a Track to a PNG in Node, with the texts the toolkit
// drew and the failures it reported.
import { join } from 'node:path';
import { createCanvas, loadImage } from '@napi-rs/canvas';
import type { Gauge } from '../app/store/projectModel';
import type { Ctx2D } from '../gauges/draw/context';
import { type DrawnText, setTextRecorder } from '../gauges/draw/text';
import { waitForImages } from '../gauges/images/imageCache';
import { createGauge } from '../gauges/model/gaugeFactory';
import { nodePixelPlatform } from '../gauges/pixels/nodePixels';
import { registerAppFonts } from '../gauges/pixels/nodeFonts';
import { setPixelPlatform } from '../gauges/pixels/pixelPlatform';
import { drawOverlay } from '../gauges/render/overlay';
import { setTileImageSource } from '../maps/tileImage';
import { renderUntilTilesLoaded } from '../maps/tileLoader';
import { makeRenderEnv } from '../gauges/render/renderEnv';
import type { Track } from '../telemetry/track';

export interface RenderRequest {
  track: Track | null;
  kind: string;
  variant?: string;
  patch?: unknown;
  t?: number;
  W: number;
  H: number;
  units: 'metric' | 'imperial';
  editing?: boolean;
  // A folder of z/x/y.png basemap tiles; without it every tile fails at once.
  tiles?: string;
}

export interface RenderResult {
  png: Buffer;
  texts: DrawnText[];
  failures: string[];
  gauge: Gauge;
}

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

// Objects merge member by member; anything else (lists included) replaces.
export function mergePatch<T>(target: T, patch: unknown): T {
  if (!isObject(patch) || !isObject(target)) return (patch === undefined ? target : patch) as T;
  const out: Record<string, unknown> = { ...target };
  for (const [key, value] of Object.entries(patch)) {
    if (key === '__proto__' || key === 'constructor' || key === 'prototype') continue;
    out[key] = isObject(value) && isObject(out[key]) ? mergePatch(out[key], value) : value;
  }
  return out as T;
}

function describe(args: unknown[]): string {
  return args
    .map((a) => (a instanceof Error ? `${a.name}: ${a.message}` : typeof a === 'string' ? a : JSON.stringify(a)))
    .join(' ');
}

export async function renderGauge(req: RenderRequest): Promise<RenderResult> {
  setPixelPlatform(nodePixelPlatform);
  registerAppFonts();
  const base = createGauge(req.kind, req.units, { variant: req.variant, aspect: req.H / req.W });
  const gauge = mergePatch(base, req.patch);
  const sources = req.track ? [{ id: 'track', filePath: '', track: req.track, offsetSec: 0, stretch: 1 }] : [];
  const first = req.track?.samples?.[0]?.t ?? 0;
  const duration = Number.isFinite(req.track?.duration) ? (req.track!.duration as number) : 0;
  const t = Number.isFinite(req.t) ? (req.t as number) : first + duration / 2;
  const env = makeRenderEnv({ W: req.W, H: req.H, t, unitSystem: req.units, duration, sources, editing: !!req.editing });
  const canvas = createCanvas(req.W, req.H);
  const ctx = canvas.getContext('2d') as unknown as Ctx2D;

  const failures: string[] = [];
  const error = console.error;
  const warn = console.warn;
  console.error = (...args: unknown[]) => void failures.push(describe(args));
  console.warn = (...args: unknown[]) => void failures.push(describe(args));
  const tiles = req.tiles;
  const previousTiles = setTileImageSource(async (_provider, z, x, y) => {
    if (!tiles) throw new Error('no tiles offline');
    return (await loadImage(join(tiles, String(z), String(x), `${y}.png`))) as unknown as CanvasImageSource;
  });
  try {
    // The first pass starts the image and tile loads; the frame is drawn once they settle.
    await renderUntilTilesLoaded(() => drawOverlay(ctx, [gauge], env));
    await waitForImages();
    failures.length = 0;
    const texts: DrawnText[] = [];
    const previous = setTextRecorder((drawn) => texts.push(drawn));
    try {
      drawOverlay(ctx, [gauge], env);
    } finally {
      setTextRecorder(previous);
    }
    return { png: canvas.toBuffer('image/png'), texts, failures, gauge };
  } finally {
    setTileImageSource(previousTiles);
    console.error = error;
    console.warn = warn;
  }
}
