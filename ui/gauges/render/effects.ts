// The keyframed effects: each a group of timeline channels and the hooks
// that turn their values into alpha, transform, filter, shadow or a
// colouring of the gauge's pixels.
import type { Clip, Gauge } from '../../app/store/projectModel';
import { formatAnimColor, parseAnimColor } from '../keyframes/animColor';
import { sortedKeys } from '../keyframes/keys';
import type { Ctx2D } from '../draw/context';
import { canvasFilterSupported } from './canvasFilters';
import type { GaugeBox } from './gaugeValue';
import type { RenderEnv } from './renderEnv';
import type { DisplayTransform } from './transform';

export interface ChannelDef {
  key: string;
  label: string;
  kind: 'scalar' | 'color';
  default: number;
  defaultColor?: string;
  min: number;
  max: number;
  identity: number;
  unit: string;
  format(v: number): string;
  laneColor: string;
}

export interface EffectContext {
  ctx: Ctx2D;
  gauge: Gauge;
  env: RenderEnv;
  geom: GaugeBox;
  time: number;
  localTime: number;
  clip: Clip;
  value(key: string): number | undefined;
  color(key: string): string | undefined;
}

export interface ShadowSpec {
  dx: number;
  dy: number;
  blur: number;
  color: string;
}

export interface Region {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Effect {
  id: string;
  label: string;
  icon: string;
  description: string;
  supported?(): boolean;
  channels: readonly ChannelDef[];
  alpha?(e: EffectContext): number;
  transform?(e: EffectContext, t: DisplayTransform): void;
  filter?(e: EffectContext): string;
  blurPx?(e: EffectContext): number;
  shadow?(e: EffectContext): ShadowSpec | null;
  // Works on the offscreen buffer whose region holds the gauge at its origin.
  composite?(e: EffectContext, buffer: Ctx2D, region: Region): void;
}

const percent = (v: number) => `${Math.round(v * 100)}%`;
const times = (v: number) => `${v.toFixed(2)}×`;
const degrees = (v: number) => `${Math.round(v)}°`;
const pixels = (v: number) => `${Math.round(v)}px`;

function scalar(
  key: string, label: string, def: number, min: number, max: number, identity: number,
  unit: string, format: (v: number) => string, laneColor: string,
): ChannelDef {
  return { key, label, kind: 'scalar', default: def, min, max, identity, unit, format, laneColor };
}

function color(key: string, label: string, defaultColor: string, laneColor: string): ChannelDef {
  return { key, label, kind: 'color', default: 0, defaultColor, min: 0, max: 1, identity: 0, unit: '', format: String, laneColor };
}

const finite = (v: number | undefined): v is number => typeof v === 'number' && Number.isFinite(v);
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

// FNV-1a over the UTF-16 code units: a steady per-gauge phase.
export function wiggleSeed(id: string): number {
  let h = 2166136261;
  for (let i = 0; i < id.length; i++) {
    h ^= id.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h % 1000;
}

export function wiggleNoise(x: number): number {
  if (!Number.isFinite(x)) return 0;
  return (Math.sin(x) + 0.5 * Math.sin(2.17 * x + 1.3) + 0.25 * Math.sin(4.13 * x + 2.7)) / 1.75;
}

// The integral of a keyframed frequency from local time 0, the keys taken
// as linear segments held flat outside them, so a changing frequency never
// makes the jitter jump.
export function wigglePhase(keys: readonly { t: number; v?: number }[], localTime: number): number {
  const sorted = sortedKeys(keys.filter((k) => finite(k.v) && finite(k.t)));
  if (sorted.length === 0) return 0;
  const value = (i: number) => sorted[i].v as number;
  const at = (t: number): number => {
    if (t <= sorted[0].t) return value(0);
    const last = sorted.length - 1;
    if (t >= sorted[last].t) return value(last);
    for (let i = 0; i < last; i++) {
      const a = sorted[i];
      const b = sorted[i + 1];
      if (t <= b.t) return b.t > a.t ? value(i) + ((value(i + 1) - value(i)) * (t - a.t)) / (b.t - a.t) : value(i + 1);
    }
    return value(last);
  };
  const sign = localTime < 0 ? -1 : 1;
  const [from, to] = localTime < 0 ? [localTime, 0] : [0, localTime];
  const points = [from, ...sorted.map((k) => k.t).filter((t) => t > from && t < to), to];
  let area = 0;
  for (let i = 1; i < points.length; i++) area += ((at(points[i - 1]) + at(points[i])) / 2) * (points[i] - points[i - 1]);
  return sign * area;
}

function wiggleTransform(e: EffectContext, t: DisplayTransform): void {
  const freq = e.value('wiggleFreq');
  if (!finite(freq) || !(freq > 0) || !Number.isFinite(e.time)) return;
  const channel = e.clip.channels?.wiggleFreq;
  const keyed = channel && channel.enabled && channel.kind === 'scalar' && Array.isArray(channel.keys) && channel.keys.length > 0;
  const phase = keyed && Number.isFinite(e.localTime) ? wigglePhase(channel.keys, e.localTime) : e.time * freq;
  const seed = wiggleSeed(String(e.gauge.id ?? ''));
  const amount = e.value('wiggleAmp');
  const rotation = e.value('wiggleRotation');
  if (finite(amount) && amount > 0) {
    t.dx += amount * e.env.px * wiggleNoise(phase + seed);
    t.dy += amount * e.env.px * wiggleNoise(phase + seed + 53.7);
  }
  if (finite(rotation) && rotation > 0) t.rotDeg += rotation * wiggleNoise(phase + seed + 211.3);
}

const nonNegative = (v: number | undefined) => (finite(v) ? Math.max(0, v) : undefined);

export const ANIMATION_CHANNEL_GROUPS: readonly Effect[] = [
  {
    id: 'opacity',
    label: 'Opacity',
    icon: 'Eye',
    description: 'Fade the gauge in and out.',
    channels: [scalar('opacity', 'Opacity', 1, 0, 1, 1, '%', percent, '#62b6ff')],
    alpha: (e) => {
      const v = e.value('opacity');
      return finite(v) ? clamp01(v) : 1;
    },
  },
  {
    id: 'transform',
    label: 'Transform',
    icon: 'Move',
    description: 'Slide and scale the gauge.',
    channels: [
      scalar('posX', 'Position X', 0, -1, 1, 0, '%', percent, '#ff8a5b'),
      scalar('posY', 'Position Y', 0, -1, 1, 0, '%', percent, '#ffb05b'),
      scalar('scaleX', 'Scale X', 1, 0, 4, 1, '×', times, '#8ad36b'),
      scalar('scaleY', 'Scale Y', 1, 0, 4, 1, '×', times, '#6bd3a8'),
    ],
    transform: (e, t) => {
      const [x, y, sx, sy] = ['posX', 'posY', 'scaleX', 'scaleY'].map((k) => e.value(k));
      if (finite(x)) t.dx += x * e.env.W;
      if (finite(y)) t.dy += y * e.env.H;
      if (finite(sx)) t.sx *= sx;
      if (finite(sy)) t.sy *= sy;
    },
  },
  {
    id: 'rotation',
    label: 'Rotation',
    icon: 'RotateCw',
    description: 'Spin the gauge around its anchor.',
    channels: [scalar('rotation', 'Rotation', 0, -360, 360, 0, '°', degrees, '#c69bff')],
    transform: (e, t) => {
      const v = e.value('rotation');
      if (finite(v)) t.rotDeg += v;
    },
  },
  {
    id: 'tint',
    label: 'Color Tint',
    icon: 'Palette',
    description: 'Wash the gauge with a colour over time.',
    channels: [
      color('tint', 'Tint Color', '#f2660f', '#f2660f'),
      scalar('tintAmount', 'Tint Amount', 0.4, 0, 1, 0, '%', percent, '#ffcf5b'),
    ],
    composite: (e, buffer, region) => {
      const amount = e.value('tintAmount');
      const tint = e.color('tint');
      if (!finite(amount) || !(amount > 0) || !tint) return;
      buffer.save();
      buffer.globalCompositeOperation = 'source-atop';
      buffer.globalAlpha = clamp01(amount);
      buffer.fillStyle = tint;
      buffer.fillRect(0, 0, region.w, region.h);
      buffer.restore();
    },
  },
  {
    id: 'blur',
    label: 'Blur',
    icon: 'Droplets',
    description: 'Soften the gauge with a gaussian blur.',
    channels: [scalar('blur', 'Blur', 0, 0, 60, 0, 'px', pixels, '#7fd0ff')],
    filter: (e) => {
      const r = (e.value('blur') ?? 0) * e.env.px;
      return finite(r) && r > 0 ? `blur(${r.toFixed(2)}px)` : '';
    },
    blurPx: (e) => {
      const r = (e.value('blur') ?? 0) * e.env.px;
      return finite(r) && r > 0 ? r : 0;
    },
  },
  {
    id: 'dropShadow',
    label: 'Drop Shadow / Glow',
    icon: 'SunDim',
    description: 'Cast a soft shadow or outer glow behind the gauge.',
    channels: [
      scalar('shadowX', 'Offset X', 0, -100, 100, 0, 'px', pixels, '#9aa0aa'),
      scalar('shadowY', 'Offset Y', 8, -100, 100, 0, 'px', pixels, '#b0b6c0'),
      scalar('shadowBlur', 'Shadow Blur', 12, 0, 120, 0, 'px', pixels, '#8088ff'),
      scalar('shadowOpacity', 'Shadow Opacity', 0.6, 0, 1, 0, '%', (v) => percent(clamp01(v)), '#c0c6d0'),
      color('shadowColor', 'Shadow Color', '#000000', '#000000'),
    ],
    shadow: (e) => {
      const opacity = e.value('shadowOpacity');
      if (!finite(opacity) || !(opacity > 0)) return null;
      const px = e.env.px;
      const n = (k: string) => (finite(e.value(k)) ? (e.value(k) as number) : 0);
      const c = parseAnimColor(e.color('shadowColor') ?? '#000000');
      return { dx: n('shadowX') * px, dy: n('shadowY') * px, blur: Math.max(0, n('shadowBlur') * px), color: formatAnimColor({ ...c, a: c.a * clamp01(opacity) }) };
    },
  },
  {
    id: 'colorAdjust',
    label: 'Color Adjust',
    icon: 'SlidersHorizontal',
    description: 'Brightness, contrast, saturation and hue over time.',
    supported: canvasFilterSupported,
    channels: [
      scalar('brightness', 'Brightness', 1, 0, 3, 1, '×', times, '#ffe066'),
      scalar('contrast', 'Contrast', 1, 0, 3, 1, '×', times, '#ffc14d'),
      scalar('saturation', 'Saturation', 1, 0, 3, 1, '×', times, '#ff7eb6'),
      scalar('hueRotate', 'Hue', 0, -180, 180, 0, '°', degrees, '#7ee0ff'),
    ],
    filter: (e) => {
      const parts: string[] = [];
      for (const [key, name] of [['brightness', 'brightness'], ['contrast', 'contrast'], ['saturation', 'saturate']] as const) {
        const v = nonNegative(e.value(key));
        if (v !== undefined && v !== 1) parts.push(`${name}(${v.toFixed(3)})`);
      }
      const hue = e.value('hueRotate');
      if (finite(hue) && hue !== 0) parts.push(`hue-rotate(${hue.toFixed(2)}deg)`);
      return parts.join(' ');
    },
  },
  {
    id: 'wiggle',
    label: 'Wiggle',
    icon: 'Activity',
    description: 'Organic procedural jitter (amplitude + frequency).',
    channels: [
      scalar('wiggleAmp', 'Amount', 0, 0, 200, 0, 'px', pixels, '#5be0c0'),
      scalar('wiggleFreq', 'Frequency', 2, 0, 20, 0, 'Hz', (v) => `${v.toFixed(1)}Hz`, '#5bc0e0'),
      scalar('wiggleRotation', 'Rotation', 0, 0, 45, 0, '°', (v) => `${v.toFixed(1)}°`, '#9b8aff'),
    ],
    transform: wiggleTransform,
  },
];

const CHANNELS_BY_KEY = new Map<string, ChannelDef>(ANIMATION_CHANNEL_GROUPS.flatMap((e) => e.channels.map((c) => [c.key, c])));
const EFFECT_OF_KEY = new Map<string, Effect>(ANIMATION_CHANNEL_GROUPS.flatMap((e) => e.channels.map((c) => [c.key, e])));

export function animationChannel(key: string): ChannelDef | undefined {
  return CHANNELS_BY_KEY.get(key);
}

export function effectOfChannel(key: string): Effect | undefined {
  return EFFECT_OF_KEY.get(key);
}
