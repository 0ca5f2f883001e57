// The drawing variants and the settings each one honours in the inspector.

export type BarCapability = 'full' | 'ring' | 'colors' | 'accent' | 'none';
export type PathCapability = 'full' | 'width' | 'none';

export interface VariantCapabilities {
  range: boolean;
  sampling: boolean;
  easing: boolean;
  digitRoll: boolean;
  valueText: boolean;
  bar: BarCapability;
  path: PathCapability;
  icon: boolean;
  unit: boolean;
}

// Flags in table order: range, sampling, easing, digitRoll, valueText, icon, unit.
function row(flags: string, bar: BarCapability, path: PathCapability): VariantCapabilities {
  const on = (i: number) => flags[i] === 'y';
  return { range: on(0), sampling: on(1), easing: on(2), digitRoll: on(3), valueText: on(4), bar, path, icon: on(5), unit: on(6) };
}

export const VARIANT_CAPABILITIES: Readonly<Record<string, VariantCapabilities>> = {
  mini: row('-yyyyyy', 'none', 'none'),
  circular: row('yyyyy-y', 'full', 'none'),
  arcDial: row('yyyyy-y', 'full', 'none'),
  activityTrail: row('yyyyy-y', 'colors', 'none'),
  completion: row('yyyyy-y', 'full', 'none'),
  positiveNegative: row('yyyyy-y', 'full', 'none'),
  valueInRange: row('yyyyy-y', 'full', 'none'),
  needleDial: row('yyyyy-y', 'accent', 'none'),
  glowingDial: row('yyyyy-y', 'ring', 'none'),
  sportDial: row('yyyyy-y', 'ring', 'none'),
  powerRing: row('yyyyy-y', 'ring', 'none'),
  tilt: row('yyyyy-y', 'ring', 'none'),
  tape: row('yyyyy-y', 'none', 'none'),
  vsTime: row('yyyyy-y', 'none', 'full'),
  vsDistance: row('yyyyy-y', 'none', 'full'),
  scope: row('yyyyy-y', 'none', 'full'),
  trace: row('yyyyy-y', 'accent', 'width'),
  compass: row('-y--y--', 'none', 'none'),
  heading: row('-yy-y--', 'accent', 'none'),
  horizon: row('-yy-y--', 'accent', 'none'),
  frictionCircle: row('yy--y--', 'accent', 'none'),
  gForcePlot: row('yy--y--', 'accent', 'none'),
  zonePills: row('-yy-y-y', 'none', 'none'),
  zoneBar: row('-yyyy-y', 'none', 'none'),
  zoneArc: row('-yyyy-y', 'none', 'none'),
  zoneDashboard: row('-yyyy-y', 'none', 'none'),
  zoneReadout: row('-yyyy-y', 'none', 'none'),
  vario: row('yyyyy-y', 'colors', 'none'),
  incline: row('-yyyy--', 'colors', 'none'),
  climbProfile: row('-y--y--', 'none', 'full'),
  path: row('-------', 'none', 'full'),
  pathCompass: row('-------', 'none', 'full'),
  path3d: row('-y---y-', 'none', 'full'),
  pathRadar: row('-y-----', 'none', 'full'),
  lapTimer: row('----y--', 'none', 'none'),
  lapDelta: row('yy--y-y', 'full', 'none'),
  lapList: row('----y--', 'accent', 'none'),
  place: row('----yy-', 'none', 'none'),
  text: row('----y--', 'none', 'none'),
  image: row('-------', 'none', 'none'),
  custom: row('yyy-y-y', 'none', 'none'),
};

// The custom variant draws from its own definition and has no label of its own.
export const VARIANT_LABELS: Readonly<Record<string, string>> = {
  mini: 'Mini',
  circular: 'Circular',
  arcDial: 'Arc Dial',
  activityTrail: 'Activity Trail',
  completion: 'Completion Bar',
  positiveNegative: 'Positive / Negative',
  valueInRange: 'Value in Range',
  needleDial: 'Needle Dial',
  glowingDial: 'Glowing Dial',
  sportDial: 'Sport Dial',
  powerRing: 'Power Ring',
  tilt: 'Tilt',
  tape: 'Tape',
  vsTime: 'Graph vs Time',
  vsDistance: 'Graph vs Distance',
  scope: 'Scope',
  trace: 'Trace',
  compass: 'Compass',
  heading: 'Heading',
  horizon: 'Horizon',
  frictionCircle: 'Friction Circle',
  gForcePlot: 'G-Plot',
  zonePills: 'Zone Pills',
  zoneBar: 'Zone Meter',
  zoneArc: 'Zone Arc',
  zoneDashboard: 'Zone Dashboard',
  zoneReadout: 'Zone Readout',
  vario: 'Vario',
  incline: 'Incline Badge',
  climbProfile: 'Climb Profile',
  path: 'Route Path',
  pathCompass: 'Route + Heading',
  path3d: '3D Route',
  pathRadar: 'Route Radar',
  lapTimer: 'Lap Timer',
  lapDelta: 'Delta Bar',
  lapList: 'Lap List',
  place: 'Location',
  text: 'Text',
  image: 'Image',
};

export function isVariant(variant: unknown): variant is string {
  return typeof variant === 'string' && Object.prototype.hasOwnProperty.call(VARIANT_CAPABILITIES, variant);
}

export function variantCapabilities(variant: string, field: string): VariantCapabilities {
  const caps = { ...(isVariant(variant) ? VARIANT_CAPABILITIES[variant] : VARIANT_CAPABILITIES.custom) };
  if (field === 'time') {
    caps.range = caps.sampling = caps.easing = caps.digitRoll = caps.unit = false;
  } else if (field === 'lapTime' || field === 'deltaToBest') {
    caps.sampling = caps.easing = false;
  }
  return caps;
}
