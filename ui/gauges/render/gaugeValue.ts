// A gauge's value at the frame time: looked up, filtered, converted and
// formatted the same way for every renderer.
import type { Gauge } from '../../app/store/projectModel';
import { totalAt, totalFor } from '../catalogue/channels';
import type { Motion } from '../draw/valueText';
import { formatClock, formatDuration, formatValue } from '../../telemetry/format';
import { angleDelta } from '../../telemetry/geo';
import { ANGLE_CHANNELS } from '../../telemetry/series';
import { type Response as ResponseFilter, animatedValueAt } from '../../telemetry/response';
import { type Range, autoRange, paceStopSpeedAt } from '../../telemetry/stats';
import { type UnitDef, findUnit, fromDisplayUnit, toDisplayUnit } from '../../telemetry/units';
import type { RenderEnv } from './renderEnv';

export interface GaugeReading {
  base: number | null;
  converted: number | null;
  text: string;
  unitLabel: string;
  shown?: number | null;
  motion?: Motion;
}

export interface GaugeRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface GaugeBox extends GaugeRect {
  cx: number;
  cy: number;
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function gaugeRect(gauge: Gauge, env: RenderEnv): GaugeRect {
  const l = gauge.layout;
  const n = (v: unknown) => (finite(v) ? v : 0);
  return { x: n(l?.x) * env.W, y: n(l?.y) * env.H, w: n(l?.w) * env.W, h: n(l?.h) * env.H };
}

export function gaugeBox(gauge: Gauge, env: RenderEnv): GaugeBox {
  const r = gaugeRect(gauge, env);
  return { ...r, cx: r.x + r.w / 2, cy: r.y + r.h / 2 };
}

const MINUS_ZERO = /^[-\u2212](0+(?:[.,]0*)?)$/;
const RATE_STEP = 1 / 60;

function unitOf(gauge: Gauge): UnitDef {
  return findUnit(gauge.value?.field ?? '', gauge.value?.unit);
}

export function gaugeRange(gauge: Gauge, env: RenderEnv): Range {
  const unit = unitOf(gauge);
  const field = unit.pace ? 'pace' : (gauge.value?.field ?? '');
  const auto = autoRange(field, env.rangeFor(gauge, field));
  const own = gauge.value ?? ({} as Gauge['value']);
  let min = finite(own.min) ? own.min : finite(auto.min) ? auto.min : 0;
  let max = finite(own.max) ? own.max : finite(auto.max) ? auto.max : min + 1;
  if (finite(own.min) && finite(own.max) && min > max) [min, max] = [max, min];
  if (!(max > min)) max = min + 1;
  return { min, max };
}

function clockReading(gauge: Gauge, env: RenderEnv): GaugeReading {
  const view = env.viewFor(gauge);
  if (!view) return { base: null, converted: null, text: '--:--:--', unitLabel: '' };
  const start = view.track.startUnix;
  if (finite(start)) {
    const value = start + view.toTrackTime(env.t);
    return { base: value, converted: value, text: formatClock(value, gauge.value?.utcOffsetMin), unitLabel: '' };
  }
  const value = view.value('time', env.t);
  return { base: value, converted: value, text: value === null ? '--:--:--' : formatDuration(value), unitLabel: '' };
}

export function gaugeValue(gauge: Gauge, env: RenderEnv): GaugeReading {
  const value = gauge.value ?? ({ field: '' } as Gauge['value']);
  const field = value.field ?? '';
  if (field === 'time') return clockReading(gauge, env);
  const unit = unitOf(gauge);
  const view = env.viewFor(gauge);
  const decimals = finite(value.decimals) ? value.decimals : 0;
  const smoothing = finite(value.smoothing) ? value.smoothing : 0;
  const interpolate = value.interpolate !== false;
  const response = value.animation;
  const wantsMotion = !!response?.motion;
  const track = view?.track ?? null;
  const total = track ? totalFor(track, field) : undefined;

  let base: number | null = null;
  let rate = 0;
  const trackTime = view ? view.toTrackTime(env.t) : NaN;
  if (view && track) {
    if (total !== undefined) {
      base = totalAt(total, track, trackTime, value.summaryMode);
    } else if (response && (response.type === 'smooth' || response.type === 'spring')) {
      const filter = response as ResponseFilter;
      const animated = animatedValueAt(track, field, trackTime, filter, smoothing, interpolate, gauge.id);
      base = animated.value;
      rate = animated.velocity;
    } else {
      base = view.value(field, env.t, smoothing, interpolate);
      if (wantsMotion && base !== null) {
        const before = view.value(field, env.t - RATE_STEP, smoothing, interpolate);
        const after = view.value(field, env.t + RATE_STEP, smoothing, interpolate);
        // Headings are taken the short way round, so passing north is a small step.
        const step = before === null || after === null ? 0 : ANGLE_CHANNELS.has(field) ? angleDelta(before, after) : after - before;
        rate = step / (2 * RATE_STEP);
      }
    }
  }
  let unitLabel = unit.label;
  if (total !== undefined && field !== 'calories') unitLabel += ` · ${value.summaryMode === 'linear' ? 'est.' : 'total'}`;
  if (base === null || !Number.isFinite(base)) return { base: null, converted: null, text: '--', unitLabel: unit.label };

  const converted = unit.pace && track && base < paceStopSpeedAt(track, trackTime) ? 0 : toDisplayUnit(base, unit);
  let text = formatValue(converted, unit, decimals);
  const minusZero = MINUS_ZERO.exec(text);
  if (minusZero) text = minusZero[1];
  const reading: GaugeReading = { base, converted, text, unitLabel };
  if (wantsMotion) {
    const range = gaugeRange(gauge, env);
    const intensity = Math.min(1, Math.abs(rate) / Math.max(1e-9, range.max - range.min) / 0.7);
    const blur = finite(response?.motionBlur) ? response!.motionBlur : 0.5;
    reading.motion = { value: converted, decimals, intensity: Number.isFinite(intensity) ? intensity : 0, blur };
  }
  const parsed = text.trim() === '' ? NaN : Number(text);
  reading.shown = Number.isFinite(parsed) && !unit.pace && !unit.fmt
    ? Number(fromDisplayUnit(parsed, unit).toPrecision(12))
    : base;
  return reading;
}

const LOOK_BACK_STEP = 0.25;
const LOOK_BACK_STEPS = 12;

// Dials and tapes keep showing the last moving pace for a few seconds after
// a stop instead of dropping to a blank at once.
export function paceDisplayValue(gauge: Gauge, env: RenderEnv): GaugeReading {
  const reading = gaugeValue(gauge, env);
  const unit = unitOf(gauge);
  if (!unit.pace) return reading;
  const view = env.viewFor(gauge);
  const blank: GaugeReading = { base: null, converted: null, text: '--:--', unitLabel: reading.unitLabel };
  if (!view || reading.base === null) return blank;
  const stop = paceStopSpeedAt(view.track, view.toTrackTime(env.t));
  if (reading.base >= stop) return reading;
  const value = gauge.value;
  const smoothing = finite(value?.smoothing) ? value.smoothing : 0;
  const interpolate = value?.interpolate !== false;
  for (let k = 1; k <= LOOK_BACK_STEPS; k++) {
    const speed = view.value(value.field, env.t - k * LOOK_BACK_STEP, smoothing, interpolate);
    if (speed !== null && speed >= stop) {
      const converted = toDisplayUnit(speed, unit);
      return { ...reading, base: speed, converted, text: formatValue(converted, unit, value.decimals), shown: speed };
    }
  }
  return blank;
}
