import { createCanvas } from '@napi-rs/canvas';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Ctx2D } from '../../gauges/draw/context';
import { useNodeCanvas } from '../../gauges/render/testing';
import { drawRecapFrame, sceneOpacity } from './drawRecapFrame';
import type { ActivitySummary, RecapData } from './recapTypes';
import { dayStartUnix, seasonStats } from './seasonStats';

const day = (date: string) => dayStartUnix(date)!;
const ride = (over: Partial<ActivitySummary>): ActivitySummary => ({
  name: 'Evening loop', startUnix: day('2026-04-10'), distance: 85_300, movingTime: 9.5 * 3600, elevGain: 1234, avgSpeed: 2.5,
  route: [0.1, 0.9, 0.5, 0.1, 0.9, 0.9], ...over,
});

function recap(list: ActivitySummary[], from = '2026-01-01', to = '2027-01-01', label = '2026', unitSystem = 'metric'): RecapData {
  return { stats: seasonStats(list, day(from), day(to)), unitSystem, label };
}

// The texts a frame writes, in drawing order.
function textsAt(data: RecapData, t: number, W = 1080, H = 1920): string[] {
  const ctx = createCanvas(W, H).getContext('2d') as unknown as Ctx2D;
  const texts: string[] = [];
  const fill = ctx.fillText.bind(ctx);
  ctx.fillText = (text: string, x: number, y: number) => {
    texts.push(text);
    fill(text, x, y);
  };
  drawRecapFrame(ctx, W, H, t, data);
  return texts;
}

function render(data: RecapData, t: number, W = 540, H = 960): Ctx2D {
  const ctx = createCanvas(W, H).getContext('2d') as unknown as Ctx2D;
  drawRecapFrame(ctx, W, H, t, data);
  return ctx;
}
const rgb = (ctx: Ctx2D, x: number, y: number) => [...ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)];
const near = (a: number[], b: number[], tolerance = 6) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

beforeAll(useNodeCanvas);

describe('recap texts', () => {
  it('says 1 activity and 1 ROUTE for one activity', () => {
    const one = recap([ride({})]);
    expect(textsAt(one, 1.5)).toContain('1 activity · 85.3 km');
    expect(textsAt(one, 18)).toContain('1 ROUTE');
    expect(textsAt(recap([ride({}), ride({ startUnix: day('2026-05-01') })]), 18)).toContain('2 ROUTES');
  });

  it.each([
    ['9.5 h and 85.3 km with one decimal', { movingTime: 9.5 * 3600, distance: 85_300 }, ['85.3 km', '9.5 h']],
    ['12 h and 1,234 km without', { movingTime: 12 * 3600, distance: 1_234_000 }, ['1,234 km', '12 h']],
  ])('numbers: %s', (_, over, expected) => {
    const texts = textsAt(recap([ride(over)]), 9.5);
    for (const text of expected) expect(texts).toContain(text);
    expect(texts).toContain('1,234 m');
  });

  it('labels six months M A M J J A from March to August, and every third of three years', () => {
    const spring = textsAt(recap([ride({ startUnix: day('2026-04-02') })], '2026-03-01', '2026-09-01'), 14);
    expect(spring.slice(1, 7)).toEqual(['M', 'A', 'M', 'J', 'J', 'A']);
    expect(spring).toContain('best month: 85.3 km');
    const years = textsAt(recap([ride({})], '2024-01-01', '2027-01-01'), 14);
    expect(years.slice(1, 13)).toEqual(['J', 'A', 'J', 'O', 'J', 'A', 'J', 'O', 'J', 'A', 'J', 'O']);
  });

  it('leaves the fastest row out without ten minutes of moving time, and shortens long names', () => {
    const name = 'A very long ride name that cannot possibly fit across the whole portrait frame at forty pixels';
    const texts = textsAt(recap([ride({ movingTime: 300, name })]), 24);
    expect(texts).toContain('LONGEST');
    expect(texts).toContain('BIGGEST CLIMB');
    expect(texts).not.toContain('FASTEST AVG');
    expect(texts).toContain('made with Tessaloom');
    const shortened = texts.find((t) => t.endsWith('…'));
    expect(shortened && name.startsWith(shortened.slice(0, -1))).toBe(true);
    expect(textsAt(recap([ride({ avgSpeed: 10, movingTime: 3600 })], undefined, undefined, '2026', 'imperial'), 24))
      .toEqual(expect.arrayContaining(['53.0 mi', '22.4 mph', '4,049 ft', 'BEST OF 2026']));
  });
});

describe('recap frames', () => {
  it('fades between scenes: frame 0 fully shown, the last frame almost gone', () => {
    expect(sceneOpacity(0)).toBe(1);
    expect(sceneOpacity(3)).toBe(0);
    expect(sceneOpacity(3.2)).toBeCloseTo(0.5, 9);
    expect(sceneOpacity(749 / 30)).toBeCloseTo(0.0833, 3);
    expect(sceneOpacity(25)).toBe(0);
  });

  it('draws the gradient background, the title and the accent bar', () => {
    const data = recap([ride({})]);
    const first = render(data, 0);
    expect(near(rgb(first, 270, 1), [0x1c, 0x13, 0x0c])).toBe(true);
    expect(near(rgb(first, 270, 958), [0x0b, 0x0c, 0x0e])).toBe(true);
    // At t = 0 the bar has no width yet; by 1.5 s it spans the middle.
    const k = 0.5;
    expect(near(rgb(first, 270, 480 + 52 * k), [0xf2, 0x66, 0x0f], 40)).toBe(false);
    expect(near(rgb(render(data, 1.5), 270, 480 + 52 * k), [0xf2, 0x66, 0x0f], 4)).toBe(true);
  });

  it('fills the best month with the full accent and the others with the soft one', () => {
    const data = recap([ride({ startUnix: day('2026-04-02'), distance: 40_000 }), ride({ startUnix: day('2026-06-02'), distance: 20_000 })],
      '2026-03-01', '2026-09-01');
    const ctx = render(data, 13.5);
    const slot = (0.84 * 540) / 6;
    const barX = (i: number) => 0.08 * 540 + slot * i + 0.5 * slot;
    const low = 0.78 * 960 - 10;
    expect(near(rgb(ctx, barX(1), low), [0xf2, 0x66, 0x0f], 16)).toBe(true);
    const soft = rgb(ctx, barX(3), low);
    expect(soft[0] > 120 && soft[0] < 0xf2 - 40).toBe(true);
    expect(near(rgb(ctx, barX(0), low), rgb(ctx, barX(0), 0.78 * 960 + 10), 8)).toBe(true);
  });

  it('stacks the routes additively: where routes cross the stroke is brighter', () => {
    const cross = [0, 0.5, 1, 0.5];
    const data = recap(Array.from({ length: 4 }, (_, i) => ride({ startUnix: day('2026-04-02') + i, route: cross })));
    const at = [270, 0.56 * 960] as const;
    const four = rgb(render(data, 20), ...at);
    const one = rgb(render(recap([ride({ route: cross })]), 20), ...at);
    expect(four[1]).toBeGreaterThan(one[1] + 20);
  });
});
