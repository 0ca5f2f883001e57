// The five scenes of the recap, each drawn at its own local time u.
import type { Ctx2D } from '../../gauges/draw/context';
import {
  MONTH_INITIALS, RECAP_ACCENT, RECAP_ACCENT_SOFT, RECAP_DIM, RECAP_TEXT, type RecapSceneName,
} from './recapConstants';
import { formatFixed, formatInt, recapFormatters, smallValueDecimals } from './recapFormat';
import { clamp01, drawRecapText, easeOutCubic, fitText, recapFont } from './recapText';
import type { RecapData } from './recapTypes';

export interface SceneFrame {
  ctx: Ctx2D;
  W: number;
  H: number;
  k: number;
  u: number;
  data: RecapData;
}

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

function title({ ctx, W, H, k, u, data }: SceneFrame): void {
  const y0 = H / 2;
  ctx.font = recapFont(800, 240 * k);
  const wide = ctx.measureText(data.label).width;
  const size = wide > 0.9 * W ? (240 * k * 0.9 * W) / wide : 240 * k;
  drawRecapText(ctx, data.label, W / 2, y0 + (1 - easeOutCubic(u / 0.8)) * 60 * k, { size, weight: 800, color: RECAP_TEXT });
  const bar = 360 * k * easeOutCubic((u - 0.3) / 0.8);
  ctx.fillStyle = RECAP_ACCENT;
  ctx.fillRect(W / 2 - bar / 2, y0 + 50 * k, bar, 10 * k);
  drawRecapText(ctx, 'SEASON RECAP', W / 2, y0 + 150 * k, { size: 64 * k, weight: 700, color: RECAP_ACCENT });
  const [dist, unit] = recapFormatters(data.unitSystem).distance(data.stats.distance);
  const count = data.stats.count;
  const line = `${count} ${plural(count, 'activity', 'activities')} · ${formatFixed(dist, smallValueDecimals(dist, 100))} ${unit}`;
  drawRecapText(ctx, line, W / 2, y0 + 230 * k, { size: 44 * k, weight: 500, color: RECAP_DIM });
}

function numbers({ ctx, W, H, k, u, data }: SceneFrame): void {
  const f = recapFormatters(data.unitSystem);
  const s = data.stats;
  const [dist, distUnit] = f.distance(s.distance);
  const [climb, climbUnit] = f.climb(s.elevGain);
  const hours = s.movingTime / 3600;
  const items: [string, number, string, number][] = [
    ['DISTANCE', dist, distUnit, smallValueDecimals(dist, 100)],
    ['MOVING TIME', hours, 'h', smallValueDecimals(hours, 10)],
    ['ELEVATION', climb, climbUnit, 0],
    ['ACTIVITIES', s.count, '', 0],
  ];
  const columns = W > H ? 2 : 1;
  const rows = 4 / columns;
  const base = ctx.globalAlpha;
  items.forEach(([label, value, unit, decimals], i) => {
    const x = (W / columns) * ((i % columns) + 0.5);
    const y = 0.12 * H + ((0.8 * H) / rows) * (Math.floor(i / columns) + 0.5);
    ctx.globalAlpha = base * clamp01((u - 0.35 * i) / 0.3);
    drawRecapText(ctx, label, x, y - 90 * k, { size: 40 * k, weight: 700, color: RECAP_ACCENT });
    const shown = formatFixed(value * easeOutCubic((u - 0.35 * i) / 1.6), decimals);
    drawRecapText(ctx, unit ? `${shown} ${unit}` : shown, x, y + 50 * k, { size: 150 * k, weight: 800, color: RECAP_TEXT });
  });
  ctx.globalAlpha = base;
}

function months({ ctx, W, H, k, u, data }: SceneFrame): void {
  drawRecapText(ctx, 'MONTH BY MONTH', W / 2, 0.18 * H, { size: 64 * k, weight: 700, color: RECAP_ACCENT });
  const values = data.stats.months;
  const n = values.length;
  const m = Math.max(0, ...values);
  const left = 0.08 * W;
  const slot = (0.84 * W) / n;
  const baseline = 0.78 * H;
  const step = Math.ceil(n / 13);
  const stagger = Math.min(0.08, 1.2 / n);
  const best = m > 0 ? values.indexOf(m) : -1;
  values.forEach((distance, i) => {
    const height = m > 0 ? (distance / m) * 0.48 * H * easeOutCubic((u - i * stagger) / 1.2) : 0;
    const x = left + slot * i + 0.15 * slot;
    ctx.fillStyle = i === best ? RECAP_ACCENT : RECAP_ACCENT_SOFT;
    ctx.fillRect(x, baseline - height, 0.7 * slot, height);
    if (i % step === 0) {
      const initial = MONTH_INITIALS[(data.stats.firstMonth + i) % 12];
      drawRecapText(ctx, initial, x + 0.35 * slot, baseline + 56 * k, { size: 40 * k, weight: 600, color: RECAP_DIM });
    }
  });
  if (m > 0) {
    const [value, unit] = recapFormatters(data.unitSystem).distance(m);
    const text = `best month: ${formatFixed(value, smallValueDecimals(value, 100))} ${unit}`;
    drawRecapText(ctx, text, W / 2, baseline + 150 * k, { size: 44 * k, weight: 500, color: RECAP_TEXT });
  }
}

function routes({ ctx, W, H, k, u, data }: SceneFrame): void {
  const list = data.stats.routes;
  const count = list.length;
  drawRecapText(ctx, `${count} ${plural(count, 'ROUTE', 'ROUTES')}`, W / 2, 0.12 * H, { size: 64 * k, weight: 700, color: RECAP_ACCENT });
  const s = Math.min(W, 0.72 * H) * 0.84;
  const left = (W - s) / 2;
  const top = 0.56 * H - s / 2;
  ctx.save();
  ctx.globalCompositeOperation = 'lighter';
  ctx.strokeStyle = RECAP_ACCENT;
  ctx.globalAlpha *= Math.max(0.12, Math.min(0.8, 3 / Math.sqrt(count || 1)));
  ctx.lineWidth = 4 * k;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  const grown = easeOutCubic(u / 3.5);
  for (const route of list) {
    const points = route.length / 2;
    const shown = Math.min(points, Math.max(2, Math.ceil(points * grown)));
    ctx.beginPath();
    for (let p = 0; p < shown; p++) {
      const x = left + route[p * 2] * s;
      const y = top + route[p * 2 + 1] * s;
      if (p === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.stroke();
  }
  ctx.restore();
}

function best({ ctx, W, H, k, u, data }: SceneFrame): void {
  drawRecapText(ctx, `BEST OF ${data.label}`, W / 2, 0.16 * H, { size: 64 * k, weight: 700, color: RECAP_ACCENT });
  const f = recapFormatters(data.unitSystem);
  const s = data.stats;
  const rows: { title: string; value: string; name: string }[] = [];
  if (s.longest) {
    const [v, unit] = f.distance(s.longest.distance);
    rows.push({ title: 'LONGEST', value: `${v.toFixed(1)} ${unit}`, name: s.longest.name });
  }
  if (s.biggestClimb) {
    const [v, unit] = f.climb(s.biggestClimb.elevGain);
    rows.push({ title: 'BIGGEST CLIMB', value: `${formatInt(v)} ${unit}`, name: s.biggestClimb.name });
  }
  if (s.fastest) {
    const [v, unit] = f.speed(s.fastest.avgSpeed);
    rows.push({ title: 'FASTEST AVG', value: `${v.toFixed(1)} ${unit}`, name: s.fastest.name });
  }
  const landscape = W > H;
  const n = rows.length;
  const base = ctx.globalAlpha;
  rows.forEach((row, i) => {
    const x = landscape ? (W / n) * (i + 0.5) : W / 2;
    const y = landscape ? 0.42 * H : 0.28 * H + ((0.6 * H) / n) * i;
    ctx.globalAlpha = base * clamp01((u - 0.3 * i) / 0.4);
    drawRecapText(ctx, row.title, x, y, { size: 40 * k, weight: 700, color: RECAP_DIM });
    drawRecapText(ctx, row.value, x, y + 100 * k, { size: 96 * k, weight: 800, color: RECAP_TEXT });
    const look = { size: 40 * k, weight: 500, color: RECAP_DIM };
    drawRecapText(ctx, fitText(ctx, row.name, 0.9 * (landscape ? W / n : W), look), x, y + 160 * k, look);
  });
  ctx.globalAlpha = base;
  drawRecapText(ctx, 'made with Tessaloom', W / 2, H - 60 * k, { size: 32 * k, weight: 500, color: RECAP_DIM });
}

export const SCENE_DRAW: Readonly<Record<RecapSceneName, (frame: SceneFrame) => void>> = { title, numbers, months, routes, best };
