// Where a gauge added from the picker lands: centred, stepped diagonally
// away from gauges already sitting there.
import type { Gauge } from '../app/store/projectModel';

export const PLACE_STEP = 0.03;
const SAME_SPOT = 0.01;
const MAX_STEPS = 60;

export function highestZ(gauges: readonly Gauge[]): number | null {
  let z: number | null = null;
  for (const g of gauges) {
    const v = g.layout?.z;
    if (typeof v === 'number' && Number.isFinite(v)) z = z === null ? v : Math.max(z, v);
  }
  return z;
}

export const nextZ = (gauges: readonly Gauge[]) => {
  const z = highestZ(gauges);
  return z === null ? 0 : z + 1;
};

export function placeGauge(w: number, h: number, others: readonly Gauge[]): { x: number; y: number } {
  let x = Math.max(0, (1 - w) / 2);
  let y = Math.max(0, (1 - h) / 2);
  const taken = (px: number, py: number) =>
    others.some((g) => Math.abs(g.layout.x - px) <= SAME_SPOT && Math.abs(g.layout.y - py) <= SAME_SPOT);
  let restarted = false;
  for (let i = 0; i < MAX_STEPS && taken(x, y); i++) {
    const nx = x + PLACE_STEP;
    const ny = y + PLACE_STEP;
    if (nx + w > 1 || ny + h > 1) {
      if (restarted) break;
      restarted = true;
      x = PLACE_STEP;
      y = PLACE_STEP;
      continue;
    }
    x = nx;
    y = ny;
  }
  return { x, y };
}
