// One gauge drawn into a preview canvas: made without basemap, fitted inside
// the canvas with a margin and scaled as if its default height filled that
// part of a 1080-pixel frame.
import type { Gauge, GaugeDefaults, Look, Source } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { gaugeKindDef } from '../catalogue/gaugeKinds';
import { createGauge } from '../model/gaugeFactory';
import { defaultGaugeSize } from '../model/gaugeSize';
import { drawGaugeSafe } from '../render/overlay';
import { makeRenderEnv } from '../render/renderEnv';
import { PREVIEW_CYCLE_SEC, PREVIEW_DURATION, PREVIEW_MARGIN, previewSource } from './previewTrack';

export const NO_CYCLE_VARIANTS: ReadonlySet<string> = new Set(['scope', 'gForcePlot']);

export interface PreviewTarget {
  width: number;
  height: number;
  getContext(type: '2d'): unknown;
}

export function previewGauge(
  kind: string, unitSystem: string, look?: Partial<Look> | null, defaults?: GaugeDefaults | null, variant?: string,
): Gauge {
  const gauge = createGauge(kind, unitSystem, variant ? { variant } : {}, look, defaults);
  if (gauge.value.mapStyle !== undefined) gauge.value.mapStyle = 'none';
  return gauge;
}

export function previewVariants(kind: string, fixed?: string): { variants: string[]; home: number } {
  if (fixed) return { variants: [fixed], home: 0 };
  const row = gaugeKindDef(kind);
  const variants = row.variants.filter((v) => !NO_CYCLE_VARIANTS.has(v) || v === row.defaultVariant);
  const home = Math.max(0, variants.indexOf(row.defaultVariant));
  return { variants, home };
}

export function variantAt(home: number, count: number, elapsed: number): number {
  if (count <= 1) return 0;
  return (home + Math.floor(Math.max(0, elapsed) / PREVIEW_CYCLE_SEC)) % count;
}

export function previewBox(kind: string, variant: string, canvasAspect: number): { x: number; y: number; w: number; h: number } {
  const size = defaultGaugeSize(kind, variant);
  const pixelAspect = (size.w * 16) / (size.h * 9);
  const g = Math.min(2.5, Math.max(0.5, pixelAspect / (canvasAspect > 0 ? canvasAspect : 1)));
  const inner = 1 - 2 * PREVIEW_MARGIN;
  const outer = 1 - PREVIEW_MARGIN;
  let w: number;
  let h: number;
  if (g >= 1) {
    w = Math.min(outer, inner * g);
    h = w / g;
  } else {
    w = inner * g;
    h = inner;
  }
  return { x: (1 - w) / 2, y: (1 - h) / 2, w, h };
}

// Renderers may cache per gauge object, so a placed copy is made only when
// its box or opacity changes.
const placed = new WeakMap<Gauge, { key: string; gauge: Gauge }>();

function placedCopy(gauge: Gauge, box: { x: number; y: number; w: number; h: number }): Gauge {
  const key = `${box.x}|${box.y}|${box.w}|${box.h}|${gauge.style.opacity}`;
  const known = placed.get(gauge);
  if (known && known.key === key) return known.gauge;
  const copy: Gauge = { ...gauge, layout: { ...gauge.layout, ...box }, style: { ...gauge.style } };
  placed.set(gauge, { key, gauge: copy });
  return copy;
}

export function fitPreviewGauge(
  canvas: PreviewTarget, gauge: Gauge, time: number, unitSystem: string, referenceHeight: number,
  source: Source = previewSource(),
): void {
  const ctx = canvas.getContext('2d') as Ctx2D | null;
  if (!ctx) return;
  const W = canvas.width;
  const H = canvas.height;
  ctx.clearRect(0, 0, W, H);
  if (!(W > 0 && H > 0)) return;
  const box = previewBox(gauge.kind, gauge.variant, W / H);
  const env = makeRenderEnv({
    W, H, t: time, unitSystem,
    duration: source === previewSource() ? PREVIEW_DURATION : source.track.duration,
    sources: [source],
    editing: true,
    px: (box.h * H) / Math.max(1, referenceHeight * 1080),
  });
  drawGaugeSafe(ctx, placedCopy(gauge, box), env);
}

export function drawKindPreview(
  canvas: PreviewTarget, kind: string, variant: string | undefined, time: number, unitSystem: string,
  look?: Partial<Look> | null, defaults?: GaugeDefaults | null, source: Source = previewSource(),
): void {
  const gauge = previewGauge(kind, unitSystem, look, defaults, variant);
  fitPreviewGauge(canvas, gauge, time, unitSystem, gauge.layout.h, source);
}

// For panels that show a kind on the user's own data at a track time.
export function drawGaugePreview(
  canvas: PreviewTarget, kind: string, variant: string | undefined, source: Source, trackTime: number,
  unitSystem: string, look?: Partial<Look> | null, defaults?: GaugeDefaults | null,
): void {
  const videoTime = source.offsetSec + trackTime * (source.stretch || 1);
  drawKindPreview(canvas, kind, variant, videoTime, unitSystem, look, defaults, source);
}
