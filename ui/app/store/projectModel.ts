// The records the store holds. The gauge, timeline and source records are
// filled in by the gauge model, timeline and data panel; the store relies
// only on the members named here.
import type { Source } from '../../telemetry/track';
import type { UnitSystem } from '../../telemetry/units';

export type { Source };

export interface Keyframe {
  id: string;
  t: number;
  v?: number;
  color?: string;
  ease: string;
  bezier?: [number, number, number, number];
}
export interface Channel {
  kind: 'scalar' | 'color';
  enabled: boolean;
  keys: Keyframe[];
}
export interface Clip {
  id: string;
  start: number;
  end: number;
  label?: string;
  channels: Record<string, Channel>;
}
export interface Timeline {
  enabled: boolean;
  clips: Clip[];
}
export interface GaugeLayout {
  x: number;
  y: number;
  w: number;
  h: number;
  z: number;
  locked: boolean;
}
export interface GaugeValue {
  field: string;
  unit?: string;
  decimals?: number;
  [key: string]: unknown;
}
export interface Gauge {
  id: string;
  kind: string;
  title: string;
  showTitle: boolean;
  visible: boolean;
  variant: string;
  layout: GaugeLayout;
  style: Record<string, unknown>;
  value: GaugeValue;
  text?: string;
  sourceId?: string;
  timeline?: Timeline;
  [key: string]: unknown;
}
export interface Response {
  type: 'smooth' | 'spring' | 'none';
  responseSec: number;
  springFreq: number;
  springDamping: number;
  motion: boolean;
  motionBlur: number;
}
export interface Look {
  accent: string;
  shadows: boolean;
  textOutline: boolean;
  drawers: boolean;
  valueFont: string;
  labelFont: string;
  monoFont: string;
  [key: string]: unknown;
}
export interface GaugeDefaults {
  smoothing: number;
  interpolate: boolean;
  showTitle: boolean;
  animation: Response;
}
export interface Resolution {
  width: number;
  height: number;
}
export interface ProjectSettings {
  name: string;
  resolution: Resolution;
  fps: number;
  unitSystem: UnitSystem;
  videoPath?: string;
  inPoint?: number;
  outPoint?: number;
  basedOnProfileId?: string;
  look: Look;
  defaults: GaugeDefaults;
  guides?: { x: number[]; y: number[] };
  fontPaths?: string[];
}
export interface Profile {
  id: string;
  name: string;
  gauges: Gauge[];
  fontPaths?: string[];
  [key: string]: unknown;
}
export interface LibraryItem {
  id: string;
  name: string;
  gauge: Gauge;
  [key: string]: unknown;
}
export interface VideoMeta {
  width: number;
  height: number;
  fps?: number | null;
  [key: string]: unknown;
}

export const DEFAULT_RESPONSE: Response = {
  type: 'smooth', responseSec: 0.35, springFreq: 2, springDamping: 0.5, motion: false, motionBlur: 0.5,
};
export const DEFAULT_LOOK: Look = {
  accent: '#ff7e33',
  shadows: true,
  textOutline: false,
  drawers: true,
  valueFont: 'Inter Variable',
  labelFont: 'Inter Variable',
  monoFont: 'JetBrains Mono Variable',
};
export const DEFAULT_GAUGE_DEFAULTS: GaugeDefaults = {
  smoothing: 3, interpolate: true, showTitle: true, animation: DEFAULT_RESPONSE,
};

export function newProjectSettings(): ProjectSettings {
  return {
    name: 'Untitled project',
    resolution: { width: 1920, height: 1080 },
    fps: 30,
    unitSystem: 'metric',
    look: { ...DEFAULT_LOOK },
    defaults: { ...DEFAULT_GAUGE_DEFAULTS, animation: { ...DEFAULT_RESPONSE } },
  };
}
