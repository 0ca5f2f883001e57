// Display units per field. Values are held in base units (m/s, m, °C, …) and
// converted only for display.

export interface UnitDef {
  token: string;
  label: string;
  factor: number;
  offset: number;
  pace: boolean;
  fmt?: 'lap' | 'delta';
  wrap360?: boolean;
}

export type UnitSystem = 'metric' | 'imperial';

export function makeUnit(token: string, label: string, factor: number, offset = 0, pace = false): UnitDef {
  return { token, label, factor, offset, pace };
}

const plain = (label: string): UnitDef => makeUnit('plain', label, 1);
const wrapped = (u: UnitDef): UnitDef => ({ ...u, wrap360: true });

const PACE_UNITS: readonly UnitDef[] = [
  makeUnit('minkm', 'min/km', 16.666667, 0, true),
  makeUnit('minmi', 'min/mi', 26.822399, 0, true),
  makeUnit('min100m', 'min/100m', 1.6666667, 0, true),
  makeUnit('min100yd', 'min/100yd', 1.524, 0, true),
];
const DISTANCE_UNITS: readonly UnitDef[] = [
  makeUnit('m', 'm', 1),
  makeUnit('km', 'km', 0.001),
  makeUnit('mi', 'mi', 0.000621371),
  makeUnit('ft', 'ft', 3.28084),
  makeUnit('yd', 'yd', 1.093613),
];
const ELEVATION_UNITS: readonly UnitDef[] = [makeUnit('m', 'm', 1), makeUnit('ft', 'ft', 3.28084)];
const ACCEL_MS2_FIRST: readonly UnitDef[] = [makeUnit('ms2', 'm/s²', 1), makeUnit('g', 'g', 1 / 9.80665)];
const ACCEL_G_FIRST: readonly UnitDef[] = [makeUnit('g', 'g', 1), makeUnit('ms2', 'm/s²', 9.80665)];
const GYRO_UNITS: readonly UnitDef[] = [makeUnit('degs', '°/s', 180 / Math.PI), makeUnit('rads', 'rad/s', 1)];
const DEGREES: readonly UnitDef[] = [makeUnit('deg', '°', 1)];
const WRAPPED_DEGREES: readonly UnitDef[] = [wrapped(makeUnit('deg', '°', 1))];
const EMPTY_PLAIN: readonly UnitDef[] = [plain('')];

export const UNITS_BY_FIELD: Readonly<Record<string, readonly UnitDef[]>> = {
  speed: [
    makeUnit('kmh', 'km/h', 3.6),
    makeUnit('mph', 'mph', 2.236936),
    makeUnit('ms', 'm/s', 1),
    makeUnit('kn', 'kn', 1.943844),
    ...PACE_UNITS,
  ],
  pace: PACE_UNITS,
  distance: DISTANCE_UNITS,
  distanceHome: DISTANCE_UNITS,
  ele: ELEVATION_UNITS,
  elevGain: ELEVATION_UNITS,
  elevLoss: ELEVATION_UNITS,
  grade: [plain('%')],
  verticalSpeed: [makeUnit('ms', 'm/s', 1), makeUnit('mmin', 'm/min', 60), makeUnit('ftmin', 'ft/min', 196.85)],
  bearing: WRAPPED_DEGREES,
  calories: [makeUnit('kcal', 'kcal', 1), makeUnit('kj', 'kJ', 4.184)],
  steps: [plain('steps')],
  hr: [plain('bpm')],
  cadence: [makeUnit('rpm', 'rpm', 1), makeUnit('spm', 'spm', 1)],
  power: [makeUnit('w', 'W', 1), makeUnit('kw', 'kW', 0.001), makeUnit('hp', 'hp', 0.00134102)],
  temp: [makeUnit('c', '°C', 1), makeUnit('f', '°F', 1.8, 32)],
  accelX: ACCEL_MS2_FIRST,
  accelY: ACCEL_MS2_FIRST,
  accelZ: ACCEL_MS2_FIRST,
  gforce: ACCEL_G_FIRST,
  accelLongitudinal: ACCEL_G_FIRST,
  accelLateral: ACCEL_G_FIRST,
  gyroX: GYRO_UNITS,
  gyroY: GYRO_UNITS,
  gyroZ: GYRO_UNITS,
  lean: [makeUnit('deg', '°', 1), makeUnit('rad', 'rad', Math.PI / 180)],
  lat: DEGREES,
  lon: DEGREES,
  time: EMPTY_PLAIN,
  heading: WRAPPED_DEGREES,
  rpm: [plain('rpm')],
  throttle: [plain('%')],
  brake: EMPTY_PLAIN,
  gear: EMPTY_PLAIN,
  lapIndex: EMPTY_PLAIN,
  lapTime: [{ ...makeUnit('lap', '', 1), fmt: 'lap' }],
  deltaToBest: [{ ...makeUnit('s', 's', 1), fmt: 'delta' }],
};

const hasOwn = (field: string) => Object.prototype.hasOwnProperty.call(UNITS_BY_FIELD, field);

export function unitsForField(field: string): readonly UnitDef[] {
  return hasOwn(field) ? UNITS_BY_FIELD[field] : EMPTY_PLAIN;
}

const DEFAULT_TOKENS: Readonly<Record<string, readonly [string, string]>> = {
  speed: ['kmh', 'mph'],
  pace: ['minkm', 'minmi'],
  distance: ['km', 'mi'],
  distanceHome: ['km', 'mi'],
  ele: ['m', 'ft'],
  elevGain: ['m', 'ft'],
  elevLoss: ['m', 'ft'],
  verticalSpeed: ['mmin', 'ftmin'],
  temp: ['c', 'f'],
  gforce: ['g', 'g'],
  accelLongitudinal: ['g', 'g'],
  accelLateral: ['g', 'g'],
  lean: ['deg', 'deg'],
};

export function defaultUnitToken(field: string, system: string): string {
  const pair = Object.prototype.hasOwnProperty.call(DEFAULT_TOKENS, field) ? DEFAULT_TOKENS[field] : undefined;
  if (pair) return system === 'metric' ? pair[0] : pair[1];
  return unitsForField(field)[0]?.token ?? 'plain';
}

export function findUnit(field: string, token: string | null | undefined): UnitDef {
  const units = unitsForField(field);
  return units.find((u) => u.token === token) ?? units[0];
}

export function toDisplayUnit(value: number, unit: UnitDef): number {
  if (unit.pace) return value > 0 ? unit.factor / value : 0;
  return value * unit.factor + unit.offset;
}

export function fromDisplayUnit(value: number, unit: UnitDef): number {
  if (unit.pace) return value > 0 ? unit.factor / value : 0;
  return (value - unit.offset) / unit.factor;
}

export function convertDecimals(decimals: number, from: UnitDef, to: UnitDef): number {
  if (from.pace || to.pace || from.fmt || to.fmt) return decimals;
  const log = Math.round(Math.log10(from.factor / to.factor) * 1e6) / 1e6;
  const shift = Math.trunc(log);
  return Math.min(4, Math.max(0, decimals + shift));
}
