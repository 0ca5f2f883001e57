// Thumbnails of whole layouts: the gauges regrouped into a compact flow (a
// title plate with what sits on it stays together) that fits a small canvas.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { drawGaugeSafe } from '../render/overlay';
import { makeRenderEnv } from '../render/renderEnv';
import type { PreviewTarget } from './previewGauge';
import { PREVIEW_DURATION, previewSource } from './previewTrack';

export const FLOW_MARGIN = 0.1;
const FLOW_GAP = 0.03;
const ROW_BREAK = 0.86;
const MAX_ROWS = 2;
const SHRINK = 0.93;
const MAX_SHRINKS = 40;

interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

interface Group {
  title: Gauge | null;
  members: Gauge[];
  box: Box;
  first: number;
}

export interface FlowResult {
  gauges: Gauge[];
  px: number;
}

export const isTitleOnly = (g: Gauge) => g.kind === 'staticTitle' && !g.text;

function boundsOf(list: readonly Gauge[]): Box {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const g of list) {
    x0 = Math.min(x0, g.layout.x);
    y0 = Math.min(y0, g.layout.y);
    x1 = Math.max(x1, g.layout.x + g.layout.w);
    y1 = Math.max(y1, g.layout.y + g.layout.h);
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

function centreInside(g: Gauge, box: Box): boolean {
  const cx = g.layout.x + g.layout.w / 2;
  const cy = g.layout.y + g.layout.h / 2;
  return cx >= box.x && cx <= box.x + box.w && cy >= box.y && cy <= box.y + box.h;
}

function groupsOf(gauges: readonly Gauge[]): Group[] {
  const grouped = new Set<Gauge>();
  const groups: Group[] = [];
  gauges.forEach((title, index) => {
    if (!isTitleOnly(title)) return;
    const members = gauges.filter((g) => g !== title && !grouped.has(g) && !isTitleOnly(g) && centreInside(g, title.layout));
    if (members.length === 0) return;
    for (const m of members) grouped.add(m);
    groups.push({ title, members, box: boundsOf(members), first: Math.min(index, gauges.indexOf(members[0])) });
  });
  gauges.forEach((g, index) => {
    if (isTitleOnly(g) || grouped.has(g)) return;
    groups.push({ title: null, members: [g], box: boundsOf([g]), first: index });
  });
  return groups.sort((a, b) => a.first - b.first);
}

interface Placed {
  group: Group;
  x: number;
  row: number;
}

interface Arranged {
  placed: Placed[];
  rowHeights: number[];
  widest: number;
}

function arrange(groups: readonly Group[], W: number, S: number): Arranged {
  const gap = FLOW_GAP * S;
  const FW = (S * 16) / 9;
  const placed: Placed[] = [];
  const rowHeights: number[] = [];
  let x = gap;
  let row = 0;
  let widest = 0;
  for (const group of groups) {
    if (x >= ROW_BREAK * W && rowHeights[row] !== undefined) {
      row += 1;
      x = gap;
    }
    if (row >= MAX_ROWS) break;
    placed.push({ group, x, row });
    rowHeights[row] = Math.max(rowHeights[row] ?? 0, group.box.h * S);
    x += group.box.w * FW + gap;
    widest = Math.max(widest, x);
  }
  return { placed, rowHeights, widest };
}

function mapInto(g: Gauge, box: Box, left: number, top: number, W: number, H: number, S: number, FW: number): Gauge {
  const value = g.value.mapStyle !== undefined ? { ...g.value, mapStyle: 'none' as const } : g.value;
  return {
    ...g,
    value,
    layout: {
      ...g.layout,
      x: (left + (g.layout.x - box.x) * FW) / W,
      y: (top + (g.layout.y - box.y) * S) / H,
      w: (g.layout.w * FW) / W,
      h: (g.layout.h * S) / H,
    },
  };
}

export function flowLayout(gauges: readonly Gauge[], W: number, H: number): FlowResult {
  const groups = groupsOf(gauges);
  let S = H / (2 * FLOW_MARGIN + 3 * FLOW_GAP);
  const totalOf = (rows: number[], s: number) => rows.reduce((a, b) => a + b, 0) + FLOW_GAP * s * (rows.length + 1);
  let layout = arrange(groups, W, S);
  // A row that runs past the right edge would be cut off, so it shrinks too.
  const tooBig = (l: Arranged, s: number) => totalOf(l.rowHeights, s) > H || l.widest > W;
  for (let i = 0; i < MAX_SHRINKS && tooBig(layout, S); i++) {
    S *= SHRINK;
    layout = arrange(groups, W, S);
  }
  const gap = FLOW_GAP * S;
  const FW = (S * 16) / 9;
  const rowTops: number[] = [];
  let y = (H - totalOf(layout.rowHeights, S)) / 2 + gap;
  for (const h of layout.rowHeights) {
    rowTops.push(y);
    y += h + gap;
  }
  const titles: Gauge[] = [];
  const others: Gauge[] = [];
  for (const { group, x, row } of layout.placed) {
    const top = rowTops[row] + (layout.rowHeights[row] - group.box.h * S) / 2;
    if (group.title) titles.push(mapInto(group.title, group.box, x, top, W, H, S, FW));
    for (const m of group.members) others.push(mapInto(m, group.box, x, top, W, H, S, FW));
  }
  return { gauges: [...titles, ...others], px: S / 1080 };
}

export interface GroupPreviewState {
  gauges: readonly Gauge[];
  unitSystem: string;
  flow: { W: number; H: number; result: FlowResult } | null;
}

export function drawGroupPreview(canvas: PreviewTarget, entry: GroupPreviewState, time: number): void {
  const ctx = canvas.getContext('2d') as Ctx2D | null;
  if (!ctx) return;
  const W = canvas.width;
  const H = canvas.height;
  if (!entry.flow || entry.flow.W !== W || entry.flow.H !== H) {
    entry.flow = { W, H, result: flowLayout(entry.gauges, W, H) };
  }
  ctx.clearRect(0, 0, W, H);
  const env = makeRenderEnv({
    W, H, t: time, unitSystem: entry.unitSystem, duration: PREVIEW_DURATION, sources: [previewSource()], editing: true,
    px: entry.flow.result.px,
  });
  for (const g of entry.flow.result.gauges) drawGaugeSafe(ctx, g, env);
}
