import type { Zone } from '../../app/store/projectModel';

const ZONE_COLORS = ['#3b82c4', '#2bb3a3', '#b6e23a', '#f0a32e', '#e23a64'];
const POWER_BOUNDS = [0, 150, 210, 250, 300, 450];
const HR_BOUNDS = [95, 114, 133, 152, 171, 190];
const PLAIN_BOUNDS = [0, 20, 40, 60, 80, 100];

export function defaultZones(field: string, range?: { min: number; max: number } | null): Zone[] {
  let bounds = PLAIN_BOUNDS;
  if (field === 'power') bounds = POWER_BOUNDS;
  else if (field === 'hr') bounds = HR_BOUNDS;
  else if (range && Number.isFinite(range.min) && Number.isFinite(range.max) && range.max > range.min) {
    bounds = [0, 1, 2, 3, 4, 5].map((i) => Math.round((range.min + ((range.max - range.min) * i) / 5) * 1000) / 1000);
  }
  return ZONE_COLORS.map((color, i) => ({ from: bounds[i], to: bounds[i + 1], color, label: `ZONE ${i + 1}` }));
}

const DECIMALS: Readonly<Record<string, number>> = {
  lapTime: 3,
  deltaToBest: 2,
  distance: 2,
  distanceHome: 2,
  gforce: 2,
  accelLateral: 2,
  accelLongitudinal: 2,
  speed: 1,
};

export function defaultDecimals(field: string): number {
  return Object.prototype.hasOwnProperty.call(DECIMALS, field) ? DECIMALS[field] : 0;
}
