// One animation loop for every preview on the page: at most 30 frames a
// second, only previews in view, a still frame under reduced motion, and
// asleep once nothing moves.
import type { Gauge, GaugeDefaults, Look } from '../../app/store/projectModel';
import { type GroupPreviewState, drawGroupPreview } from './flowLayout';
import { type PreviewTarget, fitPreviewGauge, previewGauge, variantAt } from './previewGauge';
import { PREVIEW_CYCLE_SEC, PREVIEW_DURATION, PREVIEW_FADE_SEC, PREVIEW_FRAME_MS, PREVIEW_REST_TIME } from './previewTrack';

const SETTLE_SEC = 1.5;

export interface KindPreviewEntry {
  canvas: PreviewTarget;
  kind: string;
  unitSystem: string;
  look?: Partial<Look> | null;
  defaults?: GaugeDefaults | null;
  variant?: string;
  cycling(): boolean;
  onVariant?(variant: string, count: number): void;
  variants: string[];
  home: number;
  cycleStart: number | null;
  index: number;
  gauge: Gauge | null;
  referenceHeight: number;
  visible: boolean;
}

export interface GroupPreviewEntry extends GroupPreviewState {
  canvas: PreviewTarget;
  visible: boolean;
}

export interface LoopHost {
  requestFrame(run: (now: number) => void): void;
  reducedMotion(): boolean;
  observe?(canvas: PreviewTarget, onVisible: (visible: boolean) => void): () => void;
}

export interface PreviewLoop {
  registerKindPreview(entry: KindPreviewEntry): () => void;
  registerGroupPreview(entry: GroupPreviewEntry): () => void;
  wake(): void;
  running(): boolean;
}

export function previewTime(seconds: number, reduced: boolean): number {
  return reduced ? PREVIEW_REST_TIME : (PREVIEW_REST_TIME + seconds) % PREVIEW_DURATION;
}

// 1 until the first switch, then each new variant fades in.
export function previewOpacity(sinceCycleStart: number, reduced: boolean): number {
  if (reduced || sinceCycleStart < PREVIEW_CYCLE_SEC) return 1;
  return Math.min(1, (sinceCycleStart % PREVIEW_CYCLE_SEC) / PREVIEW_FADE_SEC);
}

export function createPreviewLoop(host: LoopHost): PreviewLoop {
  const kinds = new Map<PreviewTarget, KindPreviewEntry>();
  const groups = new Map<PreviewTarget, GroupPreviewEntry>();
  let active = false;
  let startedAt: number | null = null;
  let lastDrawn: number | null = null;

  const start = () => {
    if (active) return;
    active = true;
    startedAt = null;
    lastDrawn = null;
    host.requestFrame(frame);
  };

  function drawKind(entry: KindPreviewEntry, now: number, time: number, reduced: boolean): void {
    const since = entry.cycleStart === null ? 0 : (now - entry.cycleStart) / 1000;
    const index = entry.cycleStart === null ? entry.home : variantAt(entry.home, entry.variants.length, since);
    if (index !== entry.index || !entry.gauge) {
      const variant = entry.variants[index];
      entry.gauge = previewGauge(entry.kind, entry.unitSystem, entry.look, entry.defaults, variant);
      entry.referenceHeight = entry.gauge.layout.h;
      entry.index = index;
      entry.onVariant?.(variant, entry.variants.length);
    }
    entry.gauge.style.opacity = entry.cycleStart === null ? 1 : previewOpacity(since, reduced);
    fitPreviewGauge(entry.canvas, entry.gauge, time, entry.unitSystem, entry.referenceHeight);
  }

  function frame(now: number): void {
    if (lastDrawn !== null && now - lastDrawn < PREVIEW_FRAME_MS) {
      host.requestFrame(frame);
      return;
    }
    lastDrawn = now;
    startedAt ??= now;
    const seconds = (now - startedAt) / 1000;
    const reduced = host.reducedMotion();
    const time = previewTime(seconds, reduced);
    let cycling = false;
    for (const entry of kinds.values()) {
      const on = entry.variants.length > 1 && entry.cycling();
      if (on) {
        entry.cycleStart ??= now;
        cycling = true;
      } else {
        entry.cycleStart = null;
      }
      if (!entry.visible) continue;
      try {
        drawKind(entry, now, time, reduced);
      } catch (error) {
        console.error(`preview of ${entry.kind} failed:`, error);
      }
    }
    for (const entry of groups.values()) {
      if (!entry.visible) continue;
      try {
        drawGroupPreview(entry.canvas, entry, time);
      } catch (error) {
        console.error('layout preview failed:', error);
      }
    }
    const registered = kinds.size + groups.size > 0;
    if ((registered && !reduced) || seconds < SETTLE_SEC || cycling) host.requestFrame(frame);
    else active = false;
  }

  function register<E extends { canvas: PreviewTarget; visible: boolean }>(map: Map<PreviewTarget, E>, entry: E): () => void {
    map.set(entry.canvas, entry);
    const unobserve = host.observe?.(entry.canvas, (visible) => {
      const was = entry.visible;
      entry.visible = visible;
      if (visible && !was) start();
    });
    start();
    return () => {
      unobserve?.();
      if (map.get(entry.canvas) === entry) map.delete(entry.canvas);
    };
  }

  return {
    registerKindPreview: (entry) => register(kinds, entry),
    registerGroupPreview: (entry) => register(groups, entry),
    wake: start,
    running: () => active,
  };
}

// The page's loop: animation frames, the system's motion preference and one
// shared visibility observer.
function pageHost(): LoopHost {
  let observer: IntersectionObserver | null = null;
  const listeners = new Map<Element, (visible: boolean) => void>();
  const motion = typeof matchMedia === 'function' ? matchMedia('(prefers-reduced-motion: reduce)') : null;
  return {
    requestFrame: (run) => requestAnimationFrame(run),
    reducedMotion: () => motion?.matches ?? false,
    observe(canvas, onVisible) {
      if (typeof IntersectionObserver !== 'function' || !(canvas instanceof Element)) return () => undefined;
      observer ??= new IntersectionObserver((seen) => {
        for (const e of seen) listeners.get(e.target)?.(e.isIntersecting);
      });
      listeners.set(canvas, onVisible);
      observer.observe(canvas);
      return () => {
        listeners.delete(canvas);
        observer?.unobserve(canvas);
      };
    },
  };
}

let pageLoop: PreviewLoop | null = null;

export function previewLoop(): PreviewLoop {
  pageLoop ??= createPreviewLoop(pageHost());
  return pageLoop;
}

export const registerKindPreview = (entry: KindPreviewEntry) => previewLoop().registerKindPreview(entry);
export const registerGroupPreview = (entry: GroupPreviewEntry) => previewLoop().registerGroupPreview(entry);

export function fitCanvasToElement(canvas: HTMLCanvasElement): ResizeObserver | null {
  const fit = () => {
    const ratio = Math.min(typeof devicePixelRatio === 'number' && devicePixelRatio > 0 ? devicePixelRatio : 1, 2);
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
  };
  fit();
  if (typeof ResizeObserver !== 'function') return null;
  const observer = new ResizeObserver(fit);
  observer.observe(canvas);
  return observer;
}
