// The records the store holds: the project settings, the gauges with their
// styles, values and timelines, and the look and defaults new gauges take.
// Plain JSON-compatible data, the same keys in memory and in files.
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

export interface SolidFill {
  type: 'solid';
  color: string;
}
export interface GradientStop {
  offset: number;
  color: string;
}
export interface GradientFill {
  type: 'gradient';
  gradient: { kind: 'linear' | 'radial'; angle?: number; stops: GradientStop[] };
}
export type Fill = SolidFill | GradientFill;

export interface TextShadow {
  blur: number;
  dx: number;
  dy: number;
  color: string;
}
export interface TextOutline {
  width: number;
  color: string;
}
export interface TextStyle {
  family: string;
  size: number;
  weight: number;
  color: string;
  letterSpacing?: number;
  shadow?: TextShadow;
  outline?: TextOutline;
  italic?: boolean;
  show?: boolean;
}
export interface UnitStyle {
  show: boolean;
  placement: string;
  offsetX: number;
  offsetY: number;
  size: number;
}
export interface IconStyle {
  source: 'builtin' | 'custom' | 'none';
  id: string;
  color: string;
  size: number;
  imageRef?: string;
}
export interface Border {
  width: number;
  color: string;
}
export interface BarStyle {
  fill: Fill;
  track: Fill;
  cornerRadius: number;
  thickness: number;
  markerSize: number;
  border?: Border;
}
export interface PathStyle {
  width: number;
  fill: Fill;
  smooth: boolean;
  markerColor?: string;
}
export interface Zone {
  from: number;
  to: number;
  color: string;
  label: string;
}
export interface ZoneStyle {
  gap: number;
  rounding: number;
  emphasis: number;
  proportional: boolean;
  showLabel: boolean;
  showRange: boolean;
  showPointer: boolean;
  showValue: boolean;
}
export interface TickStyle {
  length: number;
  thickness: number;
  color?: string;
  count?: number;
}
export interface GaugeStyle {
  value: TextStyle;
  label: TextStyle;
  unit: UnitStyle;
  icon: IconStyle;
  bar: BarStyle;
  path: PathStyle;
  background: Fill | null;
  opacity: number;
  cornerRadius: number;
  rotationDeg: number;
  mapShape?: string;
  border?: Border;
  zoneColors?: Zone[];
  zoneStyle?: ZoneStyle;
  ticks?: TickStyle;
  align?: 'left' | 'center' | 'right';
}

export type GradientField = 'speed' | 'ele' | 'none';
export type MapStyle = 'none' | 'osm' | 'osmDark' | 'osmLight' | 'cartoDark' | 'cartoLight' | 'satellite';

export interface GaugeValue {
  field: string;
  unit: string;
  decimals: number;
  min?: number;
  max?: number;
  smoothing: number;
  interpolate?: boolean;
  animation: Response;
  gradientField?: GradientField;
  mapStyle?: MapStyle;
  placeEveryM?: number;
  summaryMode?: 'static' | 'linear';
  utcOffsetMin?: number;
  lookaheadM?: number;
}

export interface Gauge {
  id: string;
  kind: string;
  title: string;
  showTitle: boolean;
  visible: boolean;
  variant: string;
  layout: GaugeLayout;
  style: GaugeStyle;
  value: GaugeValue;
  text?: string;
  sourceId?: string;
  imageRef?: string;
  custom?: Record<string, unknown>;
  config?: Record<string, unknown>;
  timeline?: Timeline;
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
