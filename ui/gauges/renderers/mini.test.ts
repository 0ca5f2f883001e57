import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { makeTrack, series } from '../../telemetry/testTracks';
import type { Ctx2D } from '../draw/context';
import { setPixelScale } from '../draw/scale';
import { createGauge } from '../model/gaugeFactory';
import { makeRenderEnv } from '../render/renderEnv';
import { frame, useNodeCanvas } from '../render/testing';
import { drawMini } from './mini';
import { splitTitle } from './splitTitle';

beforeAll(useNodeCanvas);
afterEach(() => vi.restoreAllMocks());

const track = makeTrack(series(11, 1, () => ({ distance: 123_456_789, grade: -4 })));

function env(W = 1920, H = 1080) {
  return makeRenderEnv({ W, H, t: 5, unitSystem: 'metric', duration: 10, sources: [{ id: 's', filePath: '', track, offsetSec: 0, stretch: 1 }] });
}

// Every text drawn, with the font size it was drawn at.
function texts(ctx: Ctx2D) {
  const seen: Array<{ text: string; x: number; y: number; px: number }> = [];
  const fill = ctx.fillText.bind(ctx);
  vi.spyOn(ctx, 'fillText').mockImplementation((text: string, x: number, y: number, w?: number) => {
    seen.push({ text, x, y, px: Number(/(\d+(?:\.\d+)?)px/.exec(ctx.font)![1]) });
    if (w === undefined) fill(text, x, y);
    else fill(text, x, y, w);
  });
  const images: number[] = [];
  const draw = ctx.drawImage.bind(ctx) as (...a: unknown[]) => void;
  vi.spyOn(ctx, 'drawImage').mockImplementation(((...a: unknown[]) => {
    images.push(a[a.length - 1] as number);
    draw(...a);
  }) as never);
  return { seen, images };
}

function mini(change: (g: Gauge) => void): Gauge {
  const g = createGauge('distance', 'metric', { variant: 'mini', x: 0.1, y: 0.1, w: 0.16, h: 0.12 });
  g.value.animation = { ...g.value.animation, type: 'none' };
  change(g);
  return g;
}

describe('drawMini', () => {
  it('shrinks a value wider than its box, never the icon, and keeps the title under half the value', () => {
    setPixelScale(1);
    const short = mini((g) => void (g.value.decimals = 0));
    short.value.unit = 'm';
    const wide = mini((g) => void (g.value.decimals = 2));
    wide.value.unit = 'm';
    const drawn = (g: Gauge) => {
      const ctx = frame(1920, 1080);
      const rec = texts(ctx);
      drawMini(ctx, g, env());
      return rec;
    };
    const a = drawn(short);
    const b = drawn(wide);
    const valuePx = (r: typeof a) => r.seen.find((s) => /^[0-9]$/.test(s.text))!.px;
    const titlePx = (r: typeof a) => r.seen.find((s) => s.text === 'DISTANCE')!.px;
    expect(valuePx(b)).toBeLessThan(valuePx(a));
    expect(valuePx(b)).toBeGreaterThanOrEqual(6);
    expect(titlePx(b)).toBeLessThanOrEqual(valuePx(b) / 2 + 0.01);
    expect(a.images).toEqual(b.images);
  });

  it('draws the unit below the value when it is not inline', () => {
    const g = mini((x) => void (x.style.unit = { ...x.style.unit, placement: 'below' }));
    const ctx = frame(1920, 1080);
    const { seen } = texts(ctx);
    drawMini(ctx, g, env());
    const digit = seen.find((s) => /^[0-9]$/.test(s.text))!;
    const unit = seen.find((s) => s.text === 'km')!;
    expect(unit.y).toBeCloseTo(digit.y + 0.55 * digit.px, 2);
    expect(unit.x).toBeLessThan(digit.x);
  });

  it('leaves the title out of the middle when there is none', () => {
    const g = mini((x) => void (x.showTitle = false));
    const ctx = frame(1920, 1080);
    const { seen } = texts(ctx);
    drawMini(ctx, g, env());
    expect(seen.every((s) => s.text !== 'DISTANCE')).toBe(true);
    expect(seen[0].y).toBeCloseTo(0.1 * 1080 + 0.5 * 0.12 * 1080, 6);
  });
});

describe('splitTitle', () => {
  const font = { family: 'Inter Variable', weight: 550, color: '#fff' };
  it('splits at the first space only when two lines are clearly larger', () => {
    const ctx = frame();
    expect(splitTitle(ctx, 'SPEED', font, 20, 200)).toEqual({ lines: ['SPEED'], px: 20 });
    const split = splitTitle(ctx, 'VERTICAL SPEED', font, 40, 120);
    expect(split.lines).toEqual(['VERTICAL', 'SPEED']);
    expect(split.px).toBeGreaterThan(splitTitle(ctx, 'VERTICALSPEED', font, 40, 120).px);
  });
});
