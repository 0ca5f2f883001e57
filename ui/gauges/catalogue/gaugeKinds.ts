// The gauge kinds in picker order, with their default field, variant and size.
import type { Track } from '../../telemetry/track';
import { channelAvailable } from './channels';

export type GaugeCategory = 'movement' | 'map' | 'fitness' | 'motion' | 'time' | 'static';

export interface GaugeKindDef {
  kind: string;
  label: string;
  description: string;
  category: GaugeCategory;
  field: string;
  defaultVariant: string;
  variants: readonly string[];
  defaultSize: { w: number; h: number };
}

export function makeGaugeKind(
  kind: string, label: string, description: string, category: GaugeCategory, field: string,
  defaultVariant: string, variants: readonly string[], defaultSize = { w: 0.16, h: 0.12 },
): GaugeKindDef {
  return { kind, label, description, category, field, defaultVariant, variants, defaultSize };
}

export const VALUE_VARIANTS: readonly string[] = [
  'mini', 'circular', 'completion', 'valueInRange', 'positiveNegative', 'needleDial', 'glowingDial', 'tape',
  'vsTime', 'vsDistance', 'scope', 'sportDial', 'powerRing', 'trace',
];
export const ZONE_VARIANTS: readonly string[] = ['zonePills', 'zoneReadout', 'zoneBar', 'zoneArc', 'zoneDashboard'];

const without = (list: readonly string[], ...drop: string[]) => list.filter((v) => !drop.includes(v));
const VALUE_SIGNLESS = without(VALUE_VARIANTS, 'positiveNegative');
const VALUE_STATIC = without(VALUE_VARIANTS, 'positiveNegative', 'scope', 'trace');
const ZONE_KIND_VARIANTS = [...ZONE_VARIANTS, 'completion', 'mini', 'circular', 'powerRing'];
const size = (w: number, h: number) => ({ w, h });

export const GAUGE_KINDS: readonly GaugeKindDef[] = [
  makeGaugeKind('speedometer', 'Speedometer', 'Travel speed', 'movement', 'speed', 'mini', VALUE_SIGNLESS),
  makeGaugeKind('pace', 'Pace', 'Time per distance, for running and walking', 'movement', 'pace', 'mini', VALUE_SIGNLESS),
  makeGaugeKind('distance', 'Distance', 'Cumulative distance covered', 'movement', 'distance', 'mini', VALUE_STATIC),
  makeGaugeKind('distanceHome', 'Distance Home', 'Straight-line distance to the start', 'movement', 'distanceHome', 'mini', VALUE_STATIC),
  makeGaugeKind('altitude', 'Altitude',
    'Height above sea level (GoPro: raw GPS ellipsoid height, can be tens of metres off)', 'movement', 'ele', 'mini',
    [...VALUE_STATIC, 'climbProfile']),
  makeGaugeKind('altitudeVsDistance', 'Altitude vs Distance', 'Elevation profile over distance', 'movement', 'ele',
    'vsDistance', ['vsDistance', 'vsTime', 'climbProfile'], size(0.25, 0.18)),
  makeGaugeKind('elevationGain', 'Elevation Gain', 'Accumulated ascent', 'movement', 'elevGain', 'mini', VALUE_STATIC),
  makeGaugeKind('slope', 'Slope', 'Grade as a percentage', 'movement', 'grade', 'incline',
    [...VALUE_VARIANTS, 'incline', 'vario', 'tilt']),
  makeGaugeKind('verticalSpeed', 'Vertical Speed', 'Rate of climb or descent', 'movement', 'verticalSpeed', 'vario',
    [...VALUE_VARIANTS, 'vario']),
  makeGaugeKind('bearing', 'Bearing', 'Direction of travel', 'movement', 'bearing', 'compass',
    ['compass', 'heading', 'mini', 'tape'], size(0.12, 0.16)),
  makeGaugeKind('gpsPath', 'GPS Path', 'Route as a vector path with position marker', 'map', 'lat', 'path',
    ['path', 'pathCompass', 'pathRadar'], size(0.2, 0.26)),
  makeGaugeKind('gpsPathCompass', 'GPS Path + Compass', 'Route with a heading arrow marker', 'map', 'lat', 'pathCompass',
    ['pathCompass', 'path', 'pathRadar'], size(0.2, 0.26)),
  makeGaugeKind('gps3d', '3D Route', 'Angled chase-cam view, always heading-up toward the road ahead', 'map', 'lat',
    'path3d', ['path3d', 'pathRadar'], size(0.22, 0.26)),
  makeGaugeKind('street', 'Location', 'Current street & area, reverse-geocoded from GPS (OSM)', 'map', 'lat', 'place',
    ['place'], size(0.26, 0.08)),
  makeGaugeKind('calories', 'Calories Burned',
    'Recorded calories, or a workout total shown statically or as a linear estimate', 'fitness', 'calories',
    'activityTrail', ['mini', 'completion', 'activityTrail']),
  makeGaugeKind('steps', 'Steps Taken',
    'Recorded steps, or a workout total shown statically or as a linear estimate', 'fitness', 'steps',
    'activityTrail', ['mini', 'completion', 'activityTrail']),
  makeGaugeKind('heartRate', 'Heart Rate', 'Beats per minute', 'fitness', 'hr', 'mini', VALUE_SIGNLESS),
  makeGaugeKind('heartRateZones', 'Heart Rate Zones', 'Effort zone from heart rate', 'fitness', 'hr', 'zonePills',
    ZONE_KIND_VARIANTS, size(0.32, 0.1)),
  makeGaugeKind('cadence', 'Cadence', 'Pedal or stride rate', 'fitness', 'cadence', 'mini', VALUE_SIGNLESS),
  makeGaugeKind('power', 'Power', 'Output in watts', 'fitness', 'power', 'circular', VALUE_SIGNLESS, size(0.15, 0.22)),
  makeGaugeKind('powerZones', 'Power Zones', 'Effort zone from power', 'fitness', 'power', 'zonePills',
    ZONE_KIND_VARIANTS, size(0.34, 0.1)),
  makeGaugeKind('temperature', 'Temperature', 'Ambient temperature', 'fitness', 'temp', 'mini', VALUE_VARIANTS),
  makeGaugeKind('gforce', 'G-Force', 'Total acceleration magnitude', 'motion', 'gforce', 'mini', VALUE_VARIANTS),
  makeGaugeKind('frictionCircle', 'Friction Circle', 'Lateral vs longitudinal g', 'motion', 'gforce', 'frictionCircle',
    ['frictionCircle', 'gForcePlot'], size(0.16, 0.24)),
  makeGaugeKind('accelLateral', 'Lateral Accel', 'Side-to-side g from GPS', 'motion', 'accelLateral', 'valueInRange',
    VALUE_VARIANTS),
  makeGaugeKind('accelLongitudinal', 'Longitudinal Accel', 'Accel/braking g', 'motion', 'accelLongitudinal',
    'positiveNegative', [...VALUE_VARIANTS, 'vario']),
  makeGaugeKind('leanAngle', 'Lean Angle', 'Roll/bank angle, for two wheels', 'motion', 'lean', 'tilt',
    ['tilt', 'horizon', 'mini', 'tape', 'positiveNegative'], size(0.18, 0.24)),
  makeGaugeKind('gyroZ', 'Yaw Rate', 'Rotation rate around the vertical axis', 'motion', 'gyroZ', 'mini',
    [...VALUE_VARIANTS, 'tilt']),
  makeGaugeKind('timeDate', 'Clock', 'Time of day from GPS or file time', 'time', 'time', 'mini', ['mini'], size(0.13, 0.07)),
  makeGaugeKind('lapTimer', 'Lap Timer', 'Current lap time with lap number, last and best lap', 'time', 'lapTime',
    'lapTimer', ['lapTimer', 'mini'], size(0.2, 0.14)),
  makeGaugeKind('lapDelta', 'Lap Delta', 'Live gain or loss against your best lap', 'time', 'deltaToBest', 'lapDelta',
    ['lapDelta', 'positiveNegative', 'mini']),
  makeGaugeKind('lapList', 'Lap List', 'Completed laps with the best highlighted', 'time', 'lapTime', 'lapList',
    ['lapList'], size(0.14, 0.3)),
  makeGaugeKind('staticTitle', 'Title', 'Static text label', 'static', 'time', 'text', ['text'], size(0.3, 0.07)),
  makeGaugeKind('staticImage', 'Image', 'Logo or accessory image', 'static', 'time', 'image', ['image'], size(0.15, 0.15)),
  makeGaugeKind('custom', 'Custom Field', 'Bind any numeric stream', 'static', 'speed', 'mini', VALUE_VARIANTS),
];

const BY_KIND = new Map(GAUGE_KINDS.map((k) => [k.kind, k]));

export function isGaugeKind(kind: unknown): kind is string {
  return typeof kind === 'string' && BY_KIND.has(kind);
}

export function gaugeKindDef(kind: string): GaugeKindDef {
  return BY_KIND.get(kind) ?? GAUGE_KINDS[0];
}

export function kindAvailable(row: GaugeKindDef, track?: Track | null): boolean {
  if (row.category === 'static' || row.kind === 'timeDate') return true;
  return track ? channelAvailable(track, row.field) : false;
}
