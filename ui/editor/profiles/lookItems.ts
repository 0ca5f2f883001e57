// The shapes a look's catalogue is written in: items on a 1920 × 1080
// reference frame, plates, and the fills they use.
import type { Fill, GaugeStyle, GaugeValue } from '../../app/store/projectModel';

export type Box = readonly [x: number, y: number, w: number, h: number];

export type StylePatch = { [K in keyof GaugeStyle]?: GaugeStyle[K] extends object | null | undefined ? Partial<NonNullable<GaugeStyle[K]>> | null : GaugeStyle[K] } & Record<string, unknown>;
export type ValuePatch = { [K in keyof GaugeValue]?: GaugeValue[K] extends object ? Partial<GaugeValue[K]> : GaugeValue[K] };

export interface LookItem {
  kind: string;
  variant: string;
  at: Box;
  title?: string;
  text?: string;
  showTitle?: boolean;
  rad?: number;
  style?: StylePatch;
  value?: ValuePatch;
  plate?: boolean;
}

export interface OfficialLook {
  id: string;
  name: string;
  accent: string;
  rad?: number;
  labelPx?: number;
  style: StylePatch;
  items: LookItem[];
}

export const INTER = 'Inter Variable';
export const MONO = 'JetBrains Mono Variable';
export const SERIF = 'Georgia';

export const solid = (color: string): Fill => ({ type: 'solid', color });

// A hard-edged band `band` pixels wide at the start of a `length`-pixel gauge.
export function stripe(a: string, b: string, band: number, length: number, angle = 90): Fill {
  const cut = band / length;
  return {
    type: 'gradient',
    gradient: { kind: 'linear', angle, stops: [{ offset: 0, color: a }, { offset: cut, color: a }, { offset: cut, color: b }, { offset: 1, color: b }] },
  };
}

export function linear(angle: number, ...colors: string[]): Fill {
  return {
    type: 'gradient',
    gradient: { kind: 'linear', angle, stops: colors.map((color, i) => ({ offset: colors.length > 1 ? i / (colors.length - 1) : 0, color })) },
  };
}

export const mini = (kind: string, at: Box, title?: string, extra: Partial<LookItem> = {}): LookItem =>
  ({ kind, variant: 'mini', at, ...(title !== undefined ? { title } : {}), ...extra });

export const plate = (at: Box, color: string, extra: Partial<LookItem> = {}): LookItem =>
  ({ kind: 'staticTitle', variant: 'text', at, plate: true, style: { background: solid(color) }, ...extra });

export const item = (kind: string, variant: string, at: Box, extra: Partial<LookItem> = {}): LookItem =>
  ({ kind, variant, at, ...extra });
