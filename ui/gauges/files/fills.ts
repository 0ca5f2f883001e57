// Fills and colours read from files.
import type { Fill, GradientStop } from '../../app/store/projectModel';
import { isFiniteNumber, isRecord, own } from './jsonSafety';

const MAX_GRADIENT_STOPS = 32;

// Where the page can test CSS colours, only what it accepts; elsewhere
// (tests in Node, workers without CSS) every text.
export function isCssColor(text: unknown): text is string {
  if (typeof text !== 'string') return false;
  const css = (globalThis as { CSS?: { supports?: (property: string, value: string) => boolean } }).CSS;
  return typeof css?.supports === 'function' ? css.supports('color', text) : true;
}

const clamp01 = (v: number) => (v < 0 ? 0 : v > 1 ? 1 : v);

export function normalizeFill(fill: unknown, fallback: Fill): Fill {
  if (!isRecord(fill)) return fallback;
  const type = own(fill, 'type');
  if (type === 'solid') {
    const color = own(fill, 'color');
    return typeof color === 'string' ? { type: 'solid', color } : fallback;
  }
  if (type !== 'gradient') return fallback;
  const gradient = own(fill, 'gradient');
  const rawStops = isRecord(gradient) ? own(gradient, 'stops') : undefined;
  if (!isRecord(gradient) || !Array.isArray(rawStops) || rawStops.length === 0) return fallback;
  const stops: GradientStop[] = [];
  for (const stop of rawStops) {
    if (stops.length === MAX_GRADIENT_STOPS) break;
    if (!isRecord(stop)) continue;
    const color = own(stop, 'color');
    const offset = own(stop, 'offset');
    if (isCssColor(color) && isFiniteNumber(offset)) stops.push({ offset: clamp01(offset), color });
  }
  if (stops.length === 0) return fallback;
  const angle = own(gradient, 'angle');
  return {
    type: 'gradient',
    gradient: { kind: own(gradient, 'kind') === 'radial' ? 'radial' : 'linear', angle: isFiniteNumber(angle) ? angle : 0, stops },
  };
}
