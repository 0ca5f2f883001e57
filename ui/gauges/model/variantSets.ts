import type { ZoneStyle } from '../../app/store/projectModel';

// Drawn in a square, on a circular background shape.
export const ROUND_VARIANTS: ReadonlySet<string> = new Set([
  'needleDial', 'glowingDial', 'circular', 'arcDial', 'compass', 'tilt', 'frictionCircle', 'sportDial', 'powerRing',
  'heading', 'gForcePlot', 'zoneArc', 'pathRadar',
]);

// No background panel by default.
export const NO_BACKGROUND_VARIANTS: ReadonlySet<string> = new Set([
  'needleDial', 'glowingDial', 'circular', 'arcDial', 'compass', 'tilt', 'frictionCircle', 'path', 'pathCompass',
  'path3d', 'text', 'image', 'sportDial', 'powerRing', 'heading', 'gForcePlot', 'horizon', 'trace', 'zonePills',
  'zoneBar', 'zoneArc', 'zoneDashboard', 'pathRadar',
]);

// Never show a title by default.
export const UNTITLED_KINDS: ReadonlySet<string> = new Set(['staticTitle', 'staticImage', 'gpsPath', 'gpsPathCompass']);

export const DEFAULT_ZONE_STYLE: Readonly<ZoneStyle> = {
  gap: 0.45, rounding: 0.6, emphasis: 0.6, proportional: true, showLabel: true, showRange: false, showPointer: true,
  showValue: false,
};
