// Drawing a whole frame: every gauge in z order, each contained so a failing
// renderer spoils only itself, with per-variant timing for export's report.
import type { Gauge } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { resetEffectBuffers } from './buffers';
import { drawGauge } from './compositor';
import type { RenderEnv } from './renderEnv';
import { saveDepth, unwindTo } from './saveDepth';

interface ZOrder {
  zs: number[];
  order: Gauge[];
}

const orders = new WeakMap<readonly Gauge[], ZOrder>();

const zOf = (g: Gauge) => {
  const z = g?.layout?.z;
  return typeof z === 'number' && !Number.isNaN(z) ? z : 0;
};

export function zOrdered(gauges: readonly Gauge[]): Gauge[] {
  const known = orders.get(gauges);
  if (known && known.zs.length === gauges.length && gauges.every((g, i) => zOf(g) === known.zs[i])) return known.order;
  const zs = gauges.map(zOf);
  const order = gauges.map((g, i) => i).sort((a, b) => zs[a] - zs[b] || a - b).map((i) => gauges[i]);
  orders.set(gauges, { zs, order });
  return order;
}

const totals = new Map<string, number>();
let frames = 0;

const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

const FAILED_LIMIT = 10_000;
const reportedFailures = new Set<string>();

export function drawGaugeSafe(ctx: Ctx2D, gauge: Gauge, env: RenderEnv): void {
  const depth = saveDepth(ctx);
  const before = depth.n;
  try {
    drawGauge(ctx, gauge, env);
  } catch (error) {
    const id = String(gauge?.id);
    if (!reportedFailures.has(id)) {
      if (reportedFailures.size >= FAILED_LIMIT) reportedFailures.clear();
      reportedFailures.add(id);
      console.error(`gauge "${gauge?.title}" (${gauge?.kind}/${gauge?.variant}, ${id}) failed to draw:`, error);
    }
    unwindTo(ctx, before);
    resetEffectBuffers();
  }
}

export function drawOverlay(ctx: Ctx2D, gauges: readonly Gauge[], env: RenderEnv): void {
  ctx.clearRect(0, 0, env.W, env.H);
  for (const gauge of zOrdered(gauges ?? [])) {
    const t0 = now();
    drawGaugeSafe(ctx, gauge, env);
    const variant = String(gauge?.variant);
    totals.set(variant, (totals.get(variant) ?? 0) + (now() - t0));
  }
  frames++;
}

export function drawTimingReport(): string {
  if (frames === 0) return '';
  const slowest = [...totals.entries()].sort((a, b) => b[1] - a[1]).slice(0, 3);
  const text = slowest.map(([variant, ms]) => `${variant} ${(ms / frames).toFixed(1)}`).join(' · ');
  totals.clear();
  frames = 0;
  return text;
}
