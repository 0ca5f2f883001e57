// The built-in icons: single-colour bold glyphs on a 256 x 256 view box, filled
// with currentColor so a raster can be tinted by filling (Phosphor, MIT).
import fireSvg from '@phosphor-icons/core/assets/bold/fire-bold.svg?raw';
import footprintsSvg from '@phosphor-icons/core/assets/bold/footprints-bold.svg?raw';
import gaugeSvg from '@phosphor-icons/core/assets/bold/gauge-bold.svg?raw';
import runSvg from '@phosphor-icons/core/assets/bold/person-simple-run-bold.svg?raw';
import walkSvg from '@phosphor-icons/core/assets/bold/person-simple-walk-bold.svg?raw';
import bikeSvg from '@phosphor-icons/core/assets/bold/person-simple-bike-bold.svg?raw';
import carSvg from '@phosphor-icons/core/assets/bold/car-profile-bold.svg?raw';
import motoSvg from '@phosphor-icons/core/assets/bold/motorcycle-bold.svg?raw';
import rulerSvg from '@phosphor-icons/core/assets/bold/ruler-bold.svg?raw';
import heartSvg from '@phosphor-icons/core/assets/bold/heart-bold.svg?raw';
import lightningSvg from '@phosphor-icons/core/assets/bold/lightning-bold.svg?raw';
import mountainsSvg from '@phosphor-icons/core/assets/bold/mountains-bold.svg?raw';
import trendUpSvg from '@phosphor-icons/core/assets/bold/trend-up-bold.svg?raw';
import compassSvg from '@phosphor-icons/core/assets/bold/compass-bold.svg?raw';
import clockSvg from '@phosphor-icons/core/assets/bold/clock-bold.svg?raw';
import thermometerSvg from '@phosphor-icons/core/assets/bold/thermometer-bold.svg?raw';
import mapSvg from '@phosphor-icons/core/assets/bold/map-trifold-bold.svg?raw';
import timerSvg from '@phosphor-icons/core/assets/bold/timer-bold.svg?raw';
import waveSvg from '@phosphor-icons/core/assets/bold/wave-sine-bold.svg?raw';
import cadenceSvg from '@phosphor-icons/core/assets/bold/metronome-bold.svg?raw';
import axesSvg from '@phosphor-icons/core/assets/bold/vector-two-bold.svg?raw';
import crosshairSvg from '@phosphor-icons/core/assets/bold/crosshair-bold.svg?raw';
import angleSvg from '@phosphor-icons/core/assets/bold/angle-bold.svg?raw';
import homeSvg from '@phosphor-icons/core/assets/bold/house-bold.svg?raw';
import flagSvg from '@phosphor-icons/core/assets/bold/flag-checkered-bold.svg?raw';
import rotateSvg from '@phosphor-icons/core/assets/bold/arrow-clockwise-bold.svg?raw';
import { GAUGE_KINDS } from './gaugeKinds';

export interface IconDef {
  id: string;
  label: string;
  svg: string;
}

// Drawn as an outline, unlike the filled glyphs.
const MOUNTAIN_UP_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256" fill="none" stroke="currentColor" ' +
  'stroke-width="24" stroke-linecap="round" stroke-linejoin="round">' +
  '<path d="M20 212L92 88L164 212Z"/><path d="M204 180V44"/><path d="M168 80L204 44L240 80"/></svg>';

export const ICONS: readonly IconDef[] = [
  { id: 'fire', label: 'Calories', svg: fireSvg },
  { id: 'footprints', label: 'Steps', svg: footprintsSvg },
  { id: 'gauge', label: 'Gauge', svg: gaugeSvg },
  { id: 'run', label: 'Runner', svg: runSvg },
  { id: 'walk', label: 'Walker', svg: walkSvg },
  { id: 'bike', label: 'Cyclist', svg: bikeSvg },
  { id: 'car', label: 'Car', svg: carSvg },
  { id: 'moto', label: 'Motorcycle', svg: motoSvg },
  { id: 'ruler', label: 'Distance', svg: rulerSvg },
  { id: 'heart', label: 'Heart Rate', svg: heartSvg },
  { id: 'lightning', label: 'Power', svg: lightningSvg },
  { id: 'mountains', label: 'Mountains', svg: mountainsSvg },
  { id: 'trendUp', label: 'Slope', svg: trendUpSvg },
  { id: 'compass', label: 'Compass', svg: compassSvg },
  { id: 'clock', label: 'Clock', svg: clockSvg },
  { id: 'thermometer', label: 'Temperature', svg: thermometerSvg },
  { id: 'map', label: 'Map', svg: mapSvg },
  { id: 'timer', label: 'Timer', svg: timerSvg },
  { id: 'wave', label: 'Wave', svg: waveSvg },
  { id: 'cadence', label: 'Cadence', svg: cadenceSvg },
  { id: 'axes', label: 'Axes', svg: axesSvg },
  { id: 'crosshair', label: 'Crosshair', svg: crosshairSvg },
  { id: 'angle', label: 'Angle', svg: angleSvg },
  { id: 'home', label: 'Home', svg: homeSvg },
  { id: 'flag', label: 'Finish Flag', svg: flagSvg },
  { id: 'mountainUp', label: 'Climb', svg: MOUNTAIN_UP_SVG },
  { id: 'rotate', label: 'Rotation', svg: rotateSvg },
];

const BY_ID = new Map(ICONS.map((icon) => [icon.id, icon]));

export function iconById(id: string): IconDef | undefined {
  return BY_ID.get(id);
}

export const KIND_ICONS: Readonly<Record<string, string>> = {
  speedometer: 'gauge',
  pace: 'run',
  distance: 'ruler',
  distanceHome: 'home',
  altitude: 'mountains',
  altitudeVsDistance: 'mountains',
  elevationGain: 'mountainUp',
  slope: 'trendUp',
  verticalSpeed: 'trendUp',
  bearing: 'compass',
  heartRate: 'heart',
  heartRateZones: 'heart',
  calories: 'fire',
  steps: 'footprints',
  cadence: 'cadence',
  power: 'lightning',
  gforce: 'crosshair',
  accelLateral: 'axes',
  accelLongitudinal: 'axes',
  frictionCircle: 'crosshair',
  leanAngle: 'angle',
  gyroZ: 'rotate',
  gpsPath: 'map',
  gpsPathCompass: 'map',
  temperature: 'thermometer',
  custom: 'wave',
  staticTitle: 'wave',
  lapTimer: 'flag',
};

export function kindIcon(kind: string): string {
  return Object.prototype.hasOwnProperty.call(KIND_ICONS, kind) ? KIND_ICONS[kind] : 'gauge';
}

// The icon of the first data kind that shows the field, so an inspector can
// swap the icon when the field changes.
export function iconForField(field: string): string | null {
  const row = GAUGE_KINDS.find((k) => k.field === field && k.category !== 'static' && k.category !== 'map');
  return row ? kindIcon(row.kind) : null;
}
