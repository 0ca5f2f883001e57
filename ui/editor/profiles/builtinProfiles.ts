// The four starter layouts, one per activity.
import type { Gauge, Profile } from '../../app/store/projectModel';
import type { UnitSystem } from '../../telemetry/units';
import { createGauge } from '../../gauges/model/gaugeFactory';

type StarterItem = [kind: string, variant: string | null, box: [number, number, number, number], title?: string];

interface Starter {
  id: string;
  name: string;
  activity: 'runner' | 'walker' | 'cyclist' | 'carMoto';
  items: StarterItem[];
}

const STARTERS: readonly Starter[] = [
  {
    id: 'builtin.runner', name: 'Runner', activity: 'runner', items: [
      ['pace', null, [0.03, 0.84, 0.15, 0.11]],
      ['distance', null, [0.21, 0.84, 0.15, 0.11]],
      ['heartRate', null, [0.39, 0.84, 0.15, 0.11]],
      ['cadence', null, [0.57, 0.84, 0.15, 0.11], 'Cadence'],
      ['elevationGain', null, [0.75, 0.84, 0.15, 0.11]],
      ['gpsPath', null, [0.03, 0.52, 0.2, 0.28]],
      ['altitudeVsDistance', null, [0.72, 0.56, 0.25, 0.2], 'Elevation'],
      ['heartRateZones', null, [0.03, 0.42, 0.2, 0.07], 'HR Zone'],
      ['timeDate', null, [0.85, 0.04, 0.12, 0.06]],
      ['staticTitle', null, [0.35, 0.04, 0.3, 0.06], 'Title'],
    ],
  },
  {
    id: 'builtin.walker', name: 'Walker', activity: 'walker', items: [
      ['speedometer', null, [0.04, 0.85, 0.16, 0.11]],
      ['distance', null, [0.23, 0.85, 0.16, 0.11]],
      ['altitude', null, [0.42, 0.85, 0.16, 0.11]],
      ['elevationGain', null, [0.61, 0.85, 0.16, 0.11]],
      ['heartRate', null, [0.8, 0.85, 0.16, 0.11]],
      ['gpsPathCompass', null, [0.03, 0.5, 0.22, 0.3]],
      ['slope', 'valueInRange', [0.75, 0.62, 0.21, 0.1]],
      ['timeDate', null, [0.85, 0.04, 0.12, 0.06]],
      ['staticTitle', null, [0.35, 0.04, 0.3, 0.06], 'Title'],
    ],
  },
  {
    id: 'builtin.cyclist', name: 'Cyclist', activity: 'cyclist', items: [
      ['speedometer', 'needleDial', [0.03, 0.55, 0.17, 0.3]],
      ['power', 'circular', [0.8, 0.56, 0.16, 0.28]],
      ['cadence', null, [0.04, 0.87, 0.14, 0.1]],
      ['heartRate', null, [0.21, 0.87, 0.14, 0.1]],
      ['distance', null, [0.38, 0.87, 0.14, 0.1]],
      ['slope', 'positiveNegative', [0.55, 0.87, 0.14, 0.1]],
      ['elevationGain', null, [0.72, 0.87, 0.14, 0.1]],
      ['altitudeVsDistance', null, [0.3, 0.72, 0.4, 0.12], 'Elevation'],
      ['powerZones', null, [0.4, 0.04, 0.28, 0.06], 'Power Zone'],
      ['gpsPath', null, [0.8, 0.05, 0.17, 0.24]],
      ['timeDate', null, [0.03, 0.04, 0.12, 0.06]],
    ],
  },
  {
    id: 'builtin.carMoto', name: 'Car / Moto', activity: 'carMoto', items: [
      ['speedometer', 'glowingDial', [0.04, 0.54, 0.19, 0.33]],
      ['leanAngle', null, [0.76, 0.54, 0.2, 0.3]],
      ['accelLateral', null, [0.3, 0.87, 0.17, 0.1]],
      ['accelLongitudinal', null, [0.52, 0.87, 0.17, 0.1]],
      ['frictionCircle', null, [0.42, 0.56, 0.15, 0.26], 'G'],
      ['gforce', null, [0.04, 0.87, 0.16, 0.1]],
      ['gpsPath', null, [0.78, 0.05, 0.18, 0.24]],
      ['bearing', null, [0.79, 0.86, 0.09, 0.12]],
      ['timeDate', null, [0.42, 0.04, 0.16, 0.06]],
    ],
  },
];

function starterGauge([kind, variant, [x, y, w, h], title]: StarterItem, unitSystem: UnitSystem, z: number): Gauge {
  const gauge = createGauge(kind, unitSystem, {
    ...(variant ? { variant } : {}), x, y, w, h, z, ...(title !== undefined ? { title } : {}),
  });
  gauge.style.background = null;
  if (kind === 'cadence' && title === 'Cadence') gauge.value.unit = 'spm';
  return gauge;
}

export const STARTER_IDS = STARTERS.map((s) => s.id);

export function builtinProfiles(unitSystem: UnitSystem = 'metric'): Profile[] {
  return STARTERS.map((s) => ({
    id: s.id,
    name: s.name,
    builtin: true,
    activity: s.activity,
    schemaVersion: 1,
    frame: { width: 1920, height: 1080, duration: 0, unitSystem },
    gauges: s.items.map((item, z) => starterGauge(item, unitSystem, z)),
  }));
}
