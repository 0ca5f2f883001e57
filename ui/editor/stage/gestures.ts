// Pointer gestures on the stage: press, toggle, marquee, move with snapping
// and equal spacing, and resizing the primary gauge from a corner handle.
import type { AppState, Gauge } from '../../app/store';
import { gaugeInkBounds } from './inkBounds';
import { type Box, inkInsets, layoutBox, rotatedBounds, rotationOf } from './geometry/box';
import { type Handle, anchorShift, inkToLayout, resizeInk, rotatedAnchorShift, unrotateDelta } from './geometry/resize';
import { hitOrder, hitTest, marqueeSelection } from './geometry/selection';
import {
  GRID_DIVISIONS, clampMoveDelta, equalSpacingCandidates, moveCandidates, pickSpacing, snapToCandidates,
} from './geometry/snapping';
import { type StageSession, isHidden, safeLines, store, visibleGuides } from './stageSession';
import type { SpacingMark } from './stageView';

const HIT_MARGIN_PX = 4;
const MOVE_START_PX = 2;

export interface PointerInfo {
  clientX: number;
  clientY: number;
  pointerId: number;
  shift: boolean;
  toggle: boolean;
  alt: boolean;
}

export function gaugeAt(session: StageSession, s: AppState, x: number, y: number, fresh: boolean): Gauge | null {
  if (!(session.W > 0)) return null;
  const env = session.envAt(s);
  const order = hitOrder(s.gauges, isHidden(s));
  const ink = (g: Gauge) => (fresh ? session.cache.current(g, env) : session.cache.any(g, env));
  const scale = session.W / Math.max(1, session.toFrame(0, 0).sw);
  return hitTest(order, x, y, ink, session.W, session.H, HIT_MARGIN_PX * scale);
}

function othersFor(session: StageSession, s: AppState, moving: ReadonlySet<string>): Box[] {
  const env = session.envAt(s);
  const hidden = isHidden(s);
  return s.gauges
    .filter((g) => g.visible && !hidden(g) && !moving.has(g.id))
    .map((g) => rotatedBounds(g, session.cache.current(g, env), session.W, session.H));
}

function startDrag(session: StageSession, s: AppState, g: Gauge, ids: string[], mode: 'move' | `resize-${Handle}`, p: PointerInfo): void {
  const { x, y } = session.toFrame(p.clientX, p.clientY);
  const env = session.envAt(s);
  const ink = session.cache.current(g, env);
  const moveBox = mode === 'move' ? rotatedBounds(g, ink, session.W, session.H) : ink;
  const moving = new Set(ids);
  const byId = new Map(s.gauges.map((x) => [x.id, x]));
  const before = new Map<string, Gauge>();
  const inks = new Map<string, Box>();
  const origins = new Map<string, Box>();
  for (const id of ids) {
    const m = byId.get(id);
    if (!m) continue;
    before.set(id, m);
    inks.set(id, session.cache.current(m, env));
    origins.set(id, layoutBox(m));
  }
  session.drag = {
    id: g.id, ids, mode, startX: x, startY: y, orig: { ...g.layout }, preDrag: s.gauges,
    cIns: inkInsets(layoutBox(g), moveBox), cOrig: moveBox, others: othersFor(session, s, moving), moved: false,
    origins, before, ink: inks, pointerId: p.pointerId, clientX: p.clientX, clientY: p.clientY,
  };
}

export function pressCanvas(session: StageSession, p: PointerInfo): void {
  const s = store.getState();
  const { x, y } = session.toFrame(p.clientX, p.clientY);
  const hit = gaugeAt(session, s, x, y, true);
  const modifier = p.shift || p.toggle;
  if (!hit) {
    if (!modifier) s.select(null);
    session.marquee = { x0: x, y0: y, x1: x, y1: y, base: modifier ? [...s.selectedIds] : [], pointerId: p.pointerId };
    return;
  }
  if (modifier) {
    s.select(hit.id, true);
    return;
  }
  const inSelection = s.selectedIds.includes(hit.id);
  if (!inSelection) s.select(hit.id);
  const group = inSelection ? s.selectedIds : [hit.id];
  if (hit.layout.locked) return;
  const byId = new Map(s.gauges.map((g) => [g.id, g]));
  const ids = group.filter((id) => byId.get(id) && !byId.get(id)!.layout.locked);
  startDrag(session, store.getState(), hit, ids, 'move', p);
}

export function pressHandle(session: StageSession, handle: Handle, p: PointerInfo): void {
  const s = store.getState();
  const g = s.gauges.find((x) => x.id === s.selectedId);
  if (!g || g.layout.locked || s.selectedIds.length !== 1) return;
  startDrag(session, s, g, [g.id], `resize-${handle}`, p);
}

function writeLive(gauges: Gauge[]): void {
  store.setState({ gauges, dirty: true });
}

function moveStep(session: StageSession, p: PointerInfo, dx0: number, dy0: number): void {
  const d = session.drag!;
  const s = store.getState();
  let dx = dx0;
  let dy = dy0;
  const lines = { x: [] as number[], y: [] as number[] };
  const spacing: SpacingMark[] = [];
  if (!p.alt) {
    const ctx = { others: d.others, grid: s.showGrid, safeLines: safeLines(s), guides: visibleGuides(s) };
    const sx = snapToCandidates(d.orig.x + dx, moveCandidates('x', d.cIns, d.orig.w, ctx));
    const sy = snapToCandidates(d.orig.y + dy, moveCandidates('y', d.cIns, d.orig.h, ctx));
    const moving: Box = { ...d.cOrig, x: d.cOrig.x + dx0, y: d.cOrig.y + dy0 };
    if (sx) {
      dx = sx.pos - d.orig.x;
      lines.x.push(sx.line);
    } else {
      const pick = pickSpacing(moving.x, equalSpacingCandidates('x', moving, d.others));
      if (pick) {
        dx += pick.start - moving.x;
        const at = moving.y + moving.h / 2;
        for (const gap of pick.gaps) spacing.push({ axis: 'x', from: gap.from, to: gap.to, at });
      }
    }
    if (sy) {
      dy = sy.pos - d.orig.y;
      lines.y.push(sy.line);
    } else {
      const pick = pickSpacing(moving.y, equalSpacingCandidates('y', moving, d.others));
      if (pick) {
        dy += pick.start - moving.y;
        const at = d.cOrig.x + dx + d.cOrig.w / 2;
        for (const gap of pick.gaps) spacing.push({ axis: 'y', from: gap.from, to: gap.to, at });
      }
    }
  }
  const clamped = clampMoveDelta(dx, dy, [...d.origins.values()]);
  const ids = new Set(d.ids);
  writeLive(d.preDrag.map((g) => {
    if (!ids.has(g.id)) return g;
    const o = d.origins.get(g.id)!;
    return { ...g, layout: { ...g.layout, x: o.x + clamped.dx, y: o.y + clamped.dy } };
  }));
  session.view.setState({ lines, spacing });
}

function edgeLines(session: StageSession, s: AppState, axis: 'x' | 'y'): number[] {
  const out = [0, 0.5, 1];
  for (const o of session.drag!.others) out.push(axis === 'x' ? o.x : o.y, axis === 'x' ? o.x + o.w : o.y + o.h);
  const guides = visibleGuides(s);
  if (guides) out.push(...guides[axis]);
  if (s.showGrid) for (let k = 0; k <= GRID_DIVISIONS; k++) out.push(k / GRID_DIVISIONS);
  const safe = safeLines(s);
  if (safe && axis === 'x') out.push(...safe.x);
  return out;
}

function resizeStep(session: StageSession, p: PointerInfo, dx: number, dy: number): void {
  const d = session.drag!;
  const s = store.getState();
  const handle = d.mode.slice('resize-'.length) as Handle;
  const g = d.preDrag.find((x) => x.id === d.id);
  if (!g) return;
  const deg = rotationOf(g);
  const local = unrotateDelta(dx, dy, deg, session.W, session.H);
  const snap = p.alt || deg ? null : { x: edgeLines(session, s, 'x'), y: edgeLines(session, s, 'y') };
  const r = resizeInk({ handle, start: d.cOrig, dx: local.dx, dy: local.dy, shift: p.shift, snap });
  let layout = inkToLayout(r.box, d.cIns);
  const env = session.envAt(s);
  const measured = gaugeInkBounds({ ...g, layout: { ...g.layout, ...layout } }, env);
  const shift = anchorShift(handle, d.cOrig, measured);
  layout = { ...layout, x: layout.x + shift.dx, y: layout.y + shift.dy };
  if (deg) {
    const turn = rotatedAnchorShift(d.orig, layout, deg, session.W, session.H);
    layout = { ...layout, x: layout.x + turn.dx, y: layout.y + turn.dy };
  }
  writeLive(d.preDrag.map((x) => (x.id === d.id ? { ...x, layout: { ...x.layout, ...layout } } : x)));
  session.view.setState({ lines: { x: r.lines.x === null ? [] : [r.lines.x], y: r.lines.y === null ? [] : [r.lines.y] }, spacing: [] });
}

export function pointerMove(session: StageSession, p: PointerInfo): void {
  const d = session.drag;
  if (d) {
    if (!d.moved) {
      if (Math.abs(p.clientX - d.clientX) < MOVE_START_PX && Math.abs(p.clientY - d.clientY) < MOVE_START_PX) return;
      d.moved = true;
      session.view.setState({ hover: null, dragging: d.mode === 'move' ? 'move' : 'resize' });
    }
    const { x, y } = session.toFrame(p.clientX, p.clientY);
    if (d.mode === 'move') moveStep(session, p, x - d.startX, y - d.startY);
    else resizeStep(session, p, x - d.startX, y - d.startY);
    return;
  }
  const m = session.marquee;
  if (m) {
    const { x, y } = session.toFrame(p.clientX, p.clientY);
    m.x1 = x;
    m.y1 = y;
    session.view.setState({ marquee: { x: Math.min(m.x0, x), y: Math.min(m.y0, y), w: Math.abs(x - m.x0), h: Math.abs(y - m.y0) } });
    return;
  }
  hoverAt(session, p);
}

export function hoverAt(session: StageSession, p: PointerInfo): void {
  const s = store.getState();
  const { x, y } = session.toFrame(p.clientX, p.clientY);
  const inside = x >= 0 && x <= 1 && y >= 0 && y <= 1;
  const g = inside ? gaugeAt(session, s, x, y, false) : null;
  const cursor = g ? (g.layout.locked ? 'not-allowed' : 'move') : '';
  const hover = g && !s.selectedIds.includes(g.id)
    ? { id: g.id, box: session.cache.any(g, session.envAt(s)) }
    : null;
  const v = session.view.getState();
  if (v.cursor !== cursor || v.hover?.id !== hover?.id) session.view.setState({ cursor, hover });
}

export function release(session: StageSession, cancelled = false): void {
  const d = session.drag;
  const m = session.marquee;
  session.drag = null;
  session.marquee = null;
  session.view.setState({ lines: { x: [], y: [] }, spacing: [], dragging: null, marquee: null });
  const s = store.getState();
  if (d) {
    if (!d.moved) {
      if (d.ids.length > 1 && !cancelled) s.select(d.id);
      return;
    }
    const final = s.gauges;
    store.setState({ gauges: d.preDrag });
    if (cancelled) return;
    store.getState().setGauges(final, true);
    session.view.setState({ labelUntil: performance.now() + 800 });
    return;
  }
  if (m && !cancelled) {
    const { sw, sh } = session.toFrame(0, 0);
    const env = session.envAt(s);
    const hidden = isHidden(s);
    const candidates = s.gauges.filter((g) => !hidden(g))
      .map((g) => ({ id: g.id, bounds: rotatedBounds(g, session.cache.current(g, env), session.W, session.H) }));
    const picked = marqueeSelection({ x: m.x0, y: m.y0, w: m.x1 - m.x0, h: m.y1 - m.y0 }, sw, sh, m.base, candidates);
    if (picked) store.setState({ selectedIds: picked.ids, selectedId: picked.primary });
  }
}
