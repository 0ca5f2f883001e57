// One mounted stage: its canvas size, ink cache, selection boxes and the
// gesture running now. The render loop and the pointer handlers share it.
import { type AppState, type Gauge, useAppStore } from '../../app/store';
import { hiddenByTimeline } from '../../gauges/keyframes/clips';
import { type RenderEnv, makeRenderEnv } from '../../gauges/render';
import { isVertical916, SOCIAL_SAFE_ZONE } from '../project/projectSettings';
import type { Box, Insets } from './geometry/box';
import type { Handle } from './geometry/resize';
import { InkCache } from './inkBounds';
import { SelectionBoxes } from './selectionBoxes';
import { type StageView, createStageView } from './stageView';

export interface DragState {
  id: string;
  ids: string[];
  mode: 'move' | `resize-${Handle}`;
  startX: number;
  startY: number;
  orig: Gauge['layout'];
  preDrag: Gauge[];
  cIns: Insets;
  cOrig: Box;
  others: Box[];
  moved: boolean;
  origins: Map<string, Box>;
  before: Map<string, Gauge>;
  ink: Map<string, Box>;
  pointerId: number;
  clientX: number;
  clientY: number;
}

export interface MarqueeState {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
  base: string[];
  pointerId: number;
}

export class StageSession {
  readonly cache = new InkCache();
  readonly selection = new SelectionBoxes(this.cache);
  readonly view: StageView = createStageView();
  frame: HTMLElement | null = null;
  canvas: HTMLCanvasElement | null = null;
  W = 0;
  H = 0;
  drag: DragState | null = null;
  marquee: MarqueeState | null = null;

  envAt(s: AppState, t = s.currentTime, W = this.W, H = this.H): RenderEnv {
    return makeRenderEnv({
      W, H, t, unitSystem: s.project.unitSystem, duration: s.duration,
      inPoint: s.project.inPoint, outPoint: s.project.outPoint, sources: s.sources, editing: true,
    });
  }

  // Pointer position as frame fractions, plus the frame's size on screen.
  toFrame(clientX: number, clientY: number): { x: number; y: number; sw: number; sh: number } {
    const r = this.frame?.getBoundingClientRect();
    if (!r || r.width === 0 || r.height === 0) return { x: 0, y: 0, sw: 1, sh: 1 };
    return { x: (clientX - r.left) / r.width, y: (clientY - r.top) / r.height, sw: r.width, sh: r.height };
  }
}

export const store = useAppStore;

export const isHidden = (s: AppState) => (g: Gauge) => hiddenByTimeline(g, s.currentTime, s.duration);

export function safeLines(s: AppState): { x: number[]; y: number[] } | null {
  const { width, height } = s.project.resolution;
  if (!s.showSafeZones || !isVertical916(width, height)) return null;
  return { x: [1 - SOCIAL_SAFE_ZONE.right], y: [SOCIAL_SAFE_ZONE.top, 1 - SOCIAL_SAFE_ZONE.bottom] };
}

export function visibleGuides(s: AppState): { x: number[]; y: number[] } | null {
  if (!s.showRulers) return null;
  return { x: s.project.guides?.x ?? [], y: s.project.guides?.y ?? [] };
}
