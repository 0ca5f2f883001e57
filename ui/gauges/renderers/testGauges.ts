// Tracks, gauges and recorders for the renderers' pixel tests.
import type { Gauge, Source } from '../../app/store/projectModel';
import type { Ctx2D } from '../draw/context';
import { type DrawnText, setTextRecorder } from '../draw/text';
import { createGauge } from '../model/gaugeFactory';
import { makeRenderEnv } from '../render/renderEnv';
import type { Lap, Sample, Track } from '../../telemetry/track';
import { makeTrack, series } from '../../telemetry/testTracks';

const LAPS: Lap[] = [
  { index: 0, startT: 0, endT: 10, duration: 10, isComplete: false },
  { index: 1, startT: 10, endT: 70, duration: 60, isComplete: true },
  { index: 2, startT: 70, endT: 125, duration: 55, isComplete: true },
  { index: 3, startT: 125, endT: 190, duration: 65, isComplete: true },
  { index: 4, startT: 190, endT: 250, duration: 60, isComplete: true },
];

// Every channel the renderers read, moving smoothly over 250 s.
export function fullTrack(): Track {
  const samples = series(251, 1, (i, t) => ({
    lat: 45 + 0.0001 * Math.sin(t / 20),
    lon: 7 + 0.0001 * Math.cos(t / 20),
    ele: 300 + 20 * Math.sin(t / 30),
    speed: 8 + 4 * Math.sin(t / 15),
    distance: 40 * t,
    hr: 120 + 40 * Math.sin(t / 25),
    power: 200 + 120 * Math.sin(t / 10),
    cadence: 85,
    temp: 18,
    grade: 8 * Math.sin(t / 12),
    heading: (t * 3) % 360,
    lean: 30 * Math.sin(t / 8),
    gforce: 1 + 0.3 * Math.sin(t / 5),
    lateralG: 0.6 * Math.sin(t / 7),
    longitudinalG: 0.4 * Math.cos(t / 9),
    calories: 2 * t,
    steps: 3 * t,
    lapIndex: LAPS.findIndex((l) => t >= l.startT && t < l.endT),
    lapTime: t - (LAPS.find((l) => t >= l.startT && t < l.endT)?.startT ?? 0),
    deltaToBest: 0.8 * Math.sin(t / 13),
    accel: [0.1 * i, 0, 9.8],
  } as Partial<Sample>));
  return makeTrack(samples, { laps: LAPS, bestLap: 2 });
}

export function emptyTrack(): Track {
  return makeTrack([]);
}

// Samples carrying only a temperature: every other channel is missing.
export function sparseTrack(): Track {
  return makeTrack(series(50, 1, () => ({ temp: 20 })));
}

// Samples whose readings are not numbers.
export function nanTrack(): Track {
  return makeTrack(series(50, 1, () => ({ speed: NaN, hr: NaN, power: NaN, heading: NaN, grade: NaN, lean: NaN, gforce: NaN, lateralG: NaN, longitudinalG: NaN, deltaToBest: NaN }) as Partial<Sample>), { laps: [{ index: 1, startT: NaN, endT: NaN, duration: NaN, isComplete: true }] });
}

export function sourceOf(track: Track): Source {
  return { id: 's', filePath: '', track, offsetSec: 0, stretch: 1 };
}

export function envWith(track: Track | null, t = 100, W = 1200, H = 1080, extra: { editing?: boolean; px?: number } = {}) {
  return makeRenderEnv({ W, H, t, unitSystem: 'metric', duration: 250, sources: track ? [sourceOf(track)] : [], ...extra });
}

// A gauge of a kind and variant, with instant response, placed in frame pixels.
export function gaugeAt(kind: string, variant: string, box: { x: number; y: number; w: number; h: number }, W = 1200, H = 1080): Gauge {
  const g = createGauge(kind, 'metric', { variant });
  g.value.animation = { ...g.value.animation, type: 'none' };
  g.layout = { ...g.layout, x: box.x / W, y: box.y / H, w: box.w / W, h: box.h / H };
  return g;
}

export function recordTexts(draw: () => void): DrawnText[] {
  const texts: DrawnText[] = [];
  const previous = setTextRecorder((t) => texts.push(t));
  try {
    draw();
  } finally {
    setTextRecorder(previous);
  }
  return texts;
}

// The bounding box of pixels with alpha above 24, or null when nothing was drawn.
export function inkBounds(ctx: Ctx2D, W: number, H: number): { x0: number; y0: number; x1: number; y1: number } | null {
  const { data } = ctx.getImageData(0, 0, W, H);
  let x0 = W;
  let y0 = H;
  let x1 = -1;
  let y1 = -1;
  for (let y = 0; y < H; y++) {
    for (let x = 0, i = y * W * 4 + 3; x < W; x++, i += 4) {
      if (data[i] > 24) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  return x1 < 0 ? null : { x0, y0, x1, y1 };
}

export const CUSTOM_DEFINITION = {
  sdkVersion: 1,
  config: [{ type: 'toggle', key: 'ring', label: 'Ring', default: true }],
  draw: [
    { op: 'rect', fill: '@theme.track', radius: 0.1 },
    { op: 'arc', r: 0.4, from: 135, to: ['lerp', 135, 405, '@valueNorm'], stroke: '@theme.accent', lineWidth: 0.05, visible: '@config.ring' },
    { op: 'text', x: 0.5, y: 0.6, value: '@display', size: 0.3, align: 'center', baseline: 'middle' },
    { op: 'poly', points: [[0.1, 0.9], [0.9, 0.9], [0.5, 0.7]], fill: '#22d3ee' },
    { op: 'line', x1: 0, y1: 1, x2: 1, y2: 1, stroke: '#ffffff' },
  ],
};
