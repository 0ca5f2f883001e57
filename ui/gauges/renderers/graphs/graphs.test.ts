import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { frame, useNodeCanvas } from '../../render/testing';
import { drawVariant } from '../../render/variants';
import { makeRenderEnv } from '../../render/renderEnv';
import { makeTrack, series } from '../../../telemetry/testTracks';
import type { Track } from '../../../telemetry/track';
import { envWith, gaugeAt, recordTexts, sourceOf } from '../testGauges';
import { climbData, findSummits } from './climbData';
import { climbWindow, formatGrade } from './climbProfile';
import { distanceAxis } from './distanceAxis';
import { scopeScale, scopeWindow } from './scope';
import { traceGrid, traceScale } from './trace';
import { TraceBuilder } from './traceBuilder';
import { buildGraphTrace, graphDomain } from './vsTime';

beforeAll(useNodeCanvas);

const W = 800;
const H = 400;

describe('TraceBuilder', () => {
  const built = () => {
    const trace = new TraceBuilder(100);
    [[0, 10], [10, 20], [10.3, 99], [20, 30]].forEach(([x, y]) => trace.add(x, y));
    trace.gap();
    trace.add(50, 60);
    trace.add(60, 70);
    return trace;
  };
  it.each([
    ['before the first point, within a pixel', -0.5, 10],
    ['before the first point, too far', -3, null],
    ['inside a run', 15, 25],
    ['a point under half a pixel right of the last is dropped', 10.3, 20.3],
    ['across the gap, near its left end', 20.8, 30],
    ['across the gap, near its right end', 49.2, 60],
    ['inside the gap', 35, null],
    ['after the last point, too far', 62, null],
  ])('%s', (_name, x, expected) => {
    const y = built().yAt(x);
    if (expected === null) expect(y).toBeNull();
    else expect(y).toBeCloseTo(expected, 6);
  });
});

// Heart rate missing from 80 s to 120 s.
function hrGapTrack(): Track {
  return makeTrack(series(201, 1, (_i, t) => ({ hr: t >= 80 && t <= 120 ? NaN : 120 + 20 * Math.sin(t / 9), speed: 8, distance: 8 * t })));
}

// Counts pixels of the dot's white ring inside the plot below the header.
function ringPixels(ctx: ReturnType<typeof frame>, x0: number, x1: number, y0: number, y1: number): number {
  const { data } = ctx.getImageData(x0, y0, x1 - x0, y1 - y0);
  let n = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] > 240 && data[i + 1] > 240 && data[i + 2] > 240 && data[i + 3] > 240) n++;
  return n;
}

describe('vsTime and vsDistance', () => {
  it('draw a heart-rate gap as two runs, each with its own area, and drop the dot inside it', () => {
    const track = hrGapTrack();
    const gauge = gaugeAt('heartRate', 'vsTime', { x: 0, y: 0, w: W, h: H }, W, H);
    const env = envWith(track, 50, W, H, { px: 1 });
    const view = env.viewFor(gauge)!;
    const plot = { x: 32, y: 120, w: 736, h: 248 };
    const trace = buildGraphTrace(track, 'hr', 'time', plot, graphDomain(view, env, 'time'), { min: 80, max: 160 }, false);
    expect(trace.starts.filter(Boolean)).toHaveLength(2);

    const top = 0.4 * H;
    const inRun = frame(W, H);
    drawVariant(inRun, gauge, envWith(track, 50, W, H, { px: 1 }));
    const inGap = frame(W, H);
    drawVariant(inGap, gauge, envWith(track, 100, W, H, { px: 1 }));
    const x50 = 0.04 * W + (50 / 200) * 0.92 * W;
    const x100 = 0.04 * W + (100 / 200) * 0.92 * W;
    expect(ringPixels(inRun, x50 - 12, x50 + 12, top, H)).toBeGreaterThan(10);
    expect(ringPixels(inGap, x100 - 12, x100 + 12, top, H)).toBe(0);
  });

  it('span exactly the used part of the video when in and out points are set', () => {
    const track = hrGapTrack();
    const source = { ...sourceOf(track), offsetSec: 10 };
    const env = makeRenderEnv({ W, H, t: 60, unitSystem: 'metric', duration: 300, inPoint: 40, outPoint: 150, sources: [source], px: 1 });
    const gauge = gaugeAt('heartRate', 'vsTime', { x: 0, y: 0, w: W, h: H }, W, H);
    const view = env.viewFor(gauge)!;
    expect(graphDomain(view, env, 'time')).toMatchObject({ t0: 30, t1: 140, start: 30, length: 110 });
    const byDistance = graphDomain(view, env, 'distance');
    expect(byDistance.start).toBeCloseTo(8 * 30, 6);
    expect(byDistance.length).toBeCloseTo(8 * 110, 6);
  });

  // The native reader runs once, outside the test's own time.
  let aim: Track;
  beforeAll(() => {
    aim = aimTrack();
  }, 120_000);

  it('keep moving right on the AiM log, whose recorded distance restarts every lap', () => {
    const track = aim;
    const recorded = track.samples.map((s) => s.distance ?? NaN).filter(Number.isFinite);
    expect(recorded.some((d, i) => i > 0 && d < recorded[i - 1] - 100)).toBe(true);
    const axis = [...distanceAxis(track)].filter(Number.isFinite);
    expect(axis.every((d, i) => i === 0 || d >= axis[i - 1])).toBe(true);
    expect(axis[axis.length - 1]).toBeGreaterThan(2 * Math.max(...recorded));
    const gauge = gaugeAt('speedometer', 'vsDistance', { x: 0, y: 0, w: W, h: H }, W, H);
    const env = envWith(track, track.samples[track.samples.length - 1].t, W, H, { px: 1 });
    const view = env.viewFor(gauge)!;
    const plot = { x: 0, y: 0, w: W, h: H };
    const trace = buildGraphTrace(track, 'speed', 'distance', plot, graphDomain(view, env, 'distance'), { min: 0, max: 80 }, false);
    expect(trace.xs.every((x, i) => i === 0 || x >= trace.xs[i - 1])).toBe(true);
    expect(trace.xs[trace.xs.length - 1]).toBeGreaterThan(0.98 * W);
  });
});

// The AiM fixture as the native reader gives it.
function aimTrack(): Track {
  const fixtures = process.env.TESSALOOM_FIXTURES ?? resolve(__dirname, '../../../../../shared/fixtures');
  const invoke = resolve(__dirname, '../../../../build/tessaloom-invoke');
  if (!existsSync(invoke)) throw new Error(`${invoke} is missing: build the native side first`);
  const path = join(fixtures, 'csv', 'aim-rs2_yamahaR6_imola_10hz.csv');
  const out = execFileSync(invoke, ['parse_telemetry', JSON.stringify({ path })], { maxBuffer: 1 << 28 }).toString();
  return JSON.parse(out) as Track;
}

describe('scope', () => {
  it.each([['gforce', 5], ['accelLateral', 5], ['gyroZ', 5], ['hr', 30], ['power', 30], ['speed', 15], ['ele', 15]])(
    'shows %s over %i s', (field, seconds) => expect(scopeWindow(field)).toBe(seconds),
  );

  it('stops auto-zooming once the user sets min and max', () => {
    const range = { min: 0, max: 200 };
    expect(scopeScale([100, 110], range, { min: 40, max: 180 })).toEqual({ min: 40, max: 180 });
    const auto = scopeScale([100, 110], range, {});
    expect(auto.min).toBeCloseTo(105 - 0.6 * 20, 9);
    expect(auto.max).toBeCloseTo(105 + 0.6 * 20, 9);
    expect(scopeScale([1, 3], range, {})).toEqual({ min: 0, max: 24 });
    expect(scopeScale([-0.2, 0.5], { min: -2, max: 2 }, {})).toEqual({ min: -0.55, max: 0.55 });
    expect(scopeScale([0, 0], { min: -2, max: 2 }, {})).toEqual({ min: -0.2, max: 0.2 });
  });
});

describe('trace', () => {
  it('reuses its grid samples from frame to frame', () => {
    const track = makeTrack(series(600, 0.1, (_i, t) => ({ speed: 10 + Math.sin(t) })));
    const gauge = gaugeAt('speedometer', 'trace', { x: 0, y: 0, w: 300, h: 200 });
    const view = envWith(track, 30).viewFor(gauge)!;
    const a = traceGrid(view, gauge, 30, 100);
    expect(a.computed).toBe(99);
    const b = traceGrid(view, gauge, 30 + 1 / 30, 100);
    expect(b.computed).toBeLessThanOrEqual(1);
    const shift = b.first - a.first;
    expect(b.values.slice(0, 99 - shift)).toEqual(a.values.slice(shift));
    expect(traceGrid(view, gauge, 5, 100).computed).toBe(99);
  });

  it('rounds its scale to nice steps', () => {
    expect(traceScale(-3, 7, { min: -10, max: 10 })).toEqual({ min: -10, max: 10 });
    expect(traceScale(-3, 5.5, { min: -10, max: 10 })).toEqual({ min: -6, max: 6 });
    expect(traceScale(12.3, 17.8, { min: 0, max: 60 })).toEqual({ min: 12, max: 20 });
    expect(traceScale(0.1, 0.2, { min: 0, max: 60 })).toEqual({ min: 0, max: 4 });
  });
});

describe('climb profile', () => {
  it.each([
    ['15 m up then 25 m down is no summit', [100, 107, 115, 105, 90], []],
    ['a climb of 25 m is one', [100, 110, 125, 124], [2]],
    ['two climbs with a 20 m drop between them', [100, 130, 110, 109, 140, 100], [1, 4]],
  ])('%s', (_name, eles, summits) => expect(findSummits(eles)).toEqual(summits));

  it('works by time with a 300 s window and bands of 15 s without distances', () => {
    const track = makeTrack(series(900, 1, (_i, t) => ({ ele: 200 + t / 10, grade: 10 })));
    const data = climbData(track)!;
    expect(data.byDistance).toBe(false);
    expect(climbWindow(data, 100, undefined)).toEqual({ x0: 100, start: 25, end: 400, ahead: 300, band: 15 });
  });

  it('keeps the band count bounded whatever look-ahead a file holds', () => {
    const track = makeTrack(series(900, 1, (_i, t) => ({ ele: 200 + t / 10, distance: 5 * t })));
    const data = climbData(track)!;
    expect(climbWindow(data, 100, undefined)).toMatchObject({ ahead: 2000, band: 100 });
    for (const look of [1e9, Infinity, NaN, -5, 'far']) {
      const w = climbWindow(data, 100, look);
      expect((w.end - w.start) / w.band).toBeCloseTo(25, 9);
    }
    const gauge = gaugeAt('altitude', 'climbProfile', { x: 0, y: 0, w: W, h: H / 2 }, W, H);
    gauge.value.lookaheadM = 1e9;
    expect(() => drawVariant(frame(W, H), gauge, envWith(track, 100, W, H, { px: 1 }))).not.toThrow();
  });

  it('reads the next summit ahead in the header', () => {
    const track = makeTrack(series(400, 1, (_i, t) => ({ ele: t < 200 ? 100 + t / 4 : 150 - (t - 200) / 4, distance: 5 * t })));
    const gauge = gaugeAt('altitude', 'climbProfile', { x: 0, y: 0, w: W, h: H / 2 }, W, H);
    const texts = recordTexts(() => drawVariant(frame(W, H), gauge, envWith(track, 100, W, H, { px: 1 })));
    expect(texts.map((t) => t.text)).toEqual(expect.arrayContaining(['+5.0', 'to top: 500 m · +25 m']));
  });

  it.each([[0.04, '0.0'], [-0.04, '0.0'], [3.21, '+3.2'], [-9.94, '-9.9'], [12.6, '+13'], [null, '--']])(
    'formats a grade of %s as %s', (grade, text) => expect(formatGrade(grade)).toBe(text),
  );
});
