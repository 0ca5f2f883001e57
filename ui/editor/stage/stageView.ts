// What the stage's overlay layer shows besides the gauges: selection boxes,
// the hover outline, the marquee, snap lines, spacing hints and guide previews.
import { createStore } from 'zustand/vanilla';
import type { Box } from './geometry/box';

export interface SpacingMark {
  axis: 'x' | 'y';
  from: number;
  to: number;
  at: number;
}

export interface GuidePreview {
  axis: 'x' | 'y';
  index: number;
  pos: number;
  inside: boolean;
}

export interface StageViewState {
  boxes: ReadonlyMap<string, Box>;
  hover: { id: string; box: Box } | null;
  marquee: Box | null;
  lines: { x: number[]; y: number[] };
  spacing: SpacingMark[];
  dragging: 'move' | 'resize' | null;
  guide: GuidePreview | null;
  labelUntil: number;
  cursor: string;
}

export const SNAP_LINE_COLOR = '#f2660f';
export const GUIDE_COLOR = '#22d3ee';
export const SPACING_COLOR = '#f43f5e';
export const LABEL_HOLD_MS = 800;

export function createStageView() {
  return createStore<StageViewState>(() => ({
    boxes: new Map(),
    hover: null,
    marquee: null,
    lines: { x: [], y: [] },
    spacing: [],
    dragging: null,
    guide: null,
    labelUntil: 0,
    cursor: '',
  }));
}

export type StageView = ReturnType<typeof createStageView>;
