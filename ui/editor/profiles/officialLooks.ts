// The ten official looks: complete styled overlays on a 1920 × 1080
// reference frame.
import { DRAWER_COLOR } from '../../gauges/model/gaugeFactory';
import { INTER, type LookItem, MONO, type OfficialLook, SERIF, item, linear, mini, plate, solid, stripe } from './lookItems';

const PANEL = 'rgba(12,13,16,0.86)';
const BROADCAST = '#f8d62b';
const broadcastStripe = stripe(BROADCAST, 'rgba(12,13,16,0)', 3, 140);

const broadcast: OfficialLook = {
  id: 'broadcast', name: 'Broadcast', accent: BROADCAST, rad: 0, labelPx: 18,
  style: {
    value: { family: INTER, weight: 800, shadow: undefined },
    unit: { size: 0.36 },
    label: { family: INTER, weight: 700, color: 'rgba(255,255,255,0.8)', letterSpacing: 0.1 },
    bar: { fill: solid(BROADCAST) },
    path: { fill: solid(BROADCAST) },
  },
  items: [
    plate([96, 54, 216, 48], PANEL),
    item('staticTitle', 'text', [96, 54, 72, 48], {
      text: 'LIVE',
      style: { background: solid(BROADCAST), align: 'center', value: { color: '#111111', size: 0.46, letterSpacing: 0.04 } },
    }),
    mini('timeDate', [176, 54, 136, 48], undefined, { showTitle: false, style: { value: { size: 0.5, weight: 700 } } }),
    item('gpsPath', 'path', [1640, 54, 184, 184], {
      style: { background: stripe(BROADCAST, PANEL, 3, 184), mapShape: 'rect', path: { width: 4 } },
    }),
    item('staticTitle', 'text', [96, 838, 156, 48], {
      text: 'ONBOARD',
      style: { background: solid(BROADCAST), align: 'center', value: { color: '#111111', size: 0.42, letterSpacing: 0.1 } },
    }),
    plate([96, 886, 768, 140], PANEL),
    mini('speedometer', [96, 886, 252, 140], 'Speed', { style: { background: broadcastStripe, value: { color: BROADCAST, size: 0.5 } } }),
    mini('heartRate', [348, 886, 172, 140], 'Heart rate', { style: { background: broadcastStripe, value: { size: 0.34 } } }),
    mini('cadence', [520, 886, 172, 140], 'Cadence', { style: { background: broadcastStripe, value: { size: 0.34 } } }),
    mini('distance', [692, 886, 172, 140], 'Distance', {
      value: { decimals: 1 }, style: { background: broadcastStripe, value: { size: 0.34 } },
    }),
    item('altitudeVsDistance', 'vsDistance', [1344, 886, 480, 140], {
      title: 'Stage profile',
      style: { background: stripe(BROADCAST, PANEL, 3, 140), value: { color: BROADCAST, size: 0.44 }, unit: { size: 0.5 } },
    }),
  ],
};

const SWISS = '#ff4b3e';
const SWISS_PANEL = 'rgba(20,20,22,0.78)';
const swiss: OfficialLook = {
  id: 'swiss', name: 'Swiss', accent: SWISS, rad: 18, labelPx: 16,
  style: {
    value: { family: INTER, weight: 300, shadow: undefined },
    unit: { size: 0.3 },
    label: { family: INTER, weight: 600, color: 'rgba(255,255,255,0.82)', letterSpacing: 0.24 },
    bar: { fill: solid(SWISS), track: solid('rgba(255,255,255,0.3)') },
    path: { fill: solid('#ffffff'), width: 2 },
  },
  items: [
    plate([96, 850, 760, 176], SWISS_PANEL),
    item('distance', 'completion', [120, 986, 712, 24], {
      showTitle: false, rad: 4, style: { value: { show: false }, unit: { show: false, placement: 'inline' }, bar: { thickness: 0.19 } },
    }),
    mini('speedometer', [120, 866, 236, 116], 'Speed'),
    mini('heartRate', [356, 866, 236, 116], 'Heart rate'),
    mini('cadence', [592, 866, 240, 116], 'Cadence'),
    item('altitudeVsDistance', 'vsDistance', [1364, 850, 460, 176], { title: 'Elevation', style: { background: solid(SWISS_PANEL) } }),
  ],
};

const NEON = '#3ce5ef';
const NEON_BG = solid('rgba(18,10,40,0.72)');
const neonBorder = { width: 1.5, color: 'rgba(60,229,239,0.45)' };
const neon: OfficialLook = {
  id: 'neon', name: 'Neon', accent: NEON, rad: 12, labelPx: 15,
  style: {
    value: { family: MONO, weight: 700, color: '#f4feff', shadow: undefined },
    unit: { size: 0.4 },
    label: { family: INTER, weight: 700, color: 'rgba(190,240,255,0.8)', letterSpacing: 0.2 },
    bar: { fill: solid(NEON), track: solid('rgba(139,92,246,0.45)') },
    path: { fill: solid(NEON) },
    icon: { color: NEON },
  },
  items: [
    item('speedometer', 'glowingDial', [96, 762, 264, 264], {
      title: 'Speed', value: { decimals: 0 },
      style: { label: { size: 0.14 }, value: { size: 0.6 }, background: NEON_BG, border: { width: 2, color: 'rgba(139,92,246,0.55)' } },
    }),
    item('heartRate', 'powerRing', [376, 886, 140, 140], {
      title: 'Heart', style: { background: NEON_BG, bar: { fill: solid('#f639c9') }, label: { size: 0.26 }, unit: { size: 0.55 } },
    }),
    mini('cadence', [532, 916, 208, 80], 'Cadence', {
      style: { background: NEON_BG, border: neonBorder, icon: { source: 'builtin' }, value: { size: 0.44 } },
    }),
    item('altitudeVsDistance', 'vsDistance', [1144, 886, 400, 140], {
      title: 'Elev',
      style: { background: NEON_BG, border: neonBorder, value: { size: 0.44 }, unit: { size: 0.5 }, path: { fill: linear(0, '#3ce5ef', '#f639c9') } },
    }),
    item('gpsPath', 'path', [1560, 762, 264, 264], {
      value: { mapStyle: 'osmDark' },
      style: { mapShape: 'circle', border: { width: 2, color: 'rgba(60,229,239,0.6)' }, path: { width: 4 } },
    }),
  ],
};

const RACE = '#f0353b';
const RACE_PANEL = 'rgba(10,10,12,0.82)';
const raceBar = (kind: string, y: number, title?: string): LookItem =>
  item(kind, 'completion', [116, y, 380, 48], title ? { title } : {});
const raceHud: OfficialLook = {
  id: 'race-hud', name: 'Race HUD', accent: RACE, rad: 4, labelPx: 15,
  style: {
    value: { family: INTER, weight: 800, italic: true, shadow: undefined },
    unit: { size: 0.4 },
    label: { family: INTER, weight: 700, italic: true, color: 'rgba(255,255,255,0.78)', letterSpacing: 0.08 },
    bar: { fill: solid('#ffffff'), thickness: 0.1, cornerRadius: 0 },
    path: { fill: solid(RACE) },
  },
  items: [
    mini('timeDate', [96, 54, 170, 56], undefined, { showTitle: false, style: { background: solid(RACE_PANEL) } }),
    item('bearing', 'tape', [660, 54, 600, 64], {
      showTitle: false, style: { background: linear(90, 'rgba(10,10,12,0)', 'rgba(10,10,12,0.75)', 'rgba(10,10,12,0)') },
    }),
    item('gpsPath', 'path', [1604, 54, 220, 220], { value: { mapStyle: 'osmDark' }, style: { mapShape: 'rect' } }),
    plate([96, 806, 420, 220], RACE_PANEL),
    plate([1524, 746, 300, 280], RACE_PANEL),
    raceBar('heartRate', 818),
    raceBar('cadence', 868),
    raceBar('altitude', 918, 'Elevation'),
    raceBar('distance', 968),
    item('speedometer', 'sportDial', [1534, 756, 280, 260], {
      title: 'Speed', value: { decimals: 0, animation: { motion: true } },
    }),
  ],
};

const JOURNAL = '#e07a4f';
const journalMini = (kind: string, x: number, title: string): LookItem =>
  mini(kind, [x, 936, 93.5, 90], title, { style: { unit: { show: false } } });
const journal: OfficialLook = {
  id: 'journal', name: 'Journal', accent: JOURNAL, labelPx: 13,
  style: {
    value: { family: SERIF, weight: 400, color: '#fff6e6' },
    unit: { size: 0.34 },
    label: { family: INTER, weight: 600, color: 'rgba(255,246,230,0.8)', letterSpacing: 0.12 },
    bar: { fill: solid(JOURNAL) },
    path: { fill: solid(JOURNAL) },
  },
  items: [
    item('staticTitle', 'text', [96, 60, 560, 70], { text: 'Field Notes', style: { align: 'left', value: { italic: true, size: 0.62 } } }),
    mini('timeDate', [96, 134, 220, 50], undefined, { showTitle: false }),
    item('gpsPath', 'path', [1584, 60, 240, 240], {
      value: { mapStyle: 'osmLight' }, style: { mapShape: 'circle', border: { width: 3, color: '#fff6e6' } },
    }),
    item('street', 'place', [96, 956, 560, 70], { title: 'Location', style: { value: { italic: true }, label: { italic: true } } }),
    mini('speedometer', [1450, 840, 374, 92], 'Speed', { value: { decimals: 0 } }),
    journalMini('heartRate', 1450, 'Heart'),
    journalMini('cadence', 1543.5, 'Cadence'),
    journalMini('altitude', 1637, 'Elev'),
    journalMini('distance', 1730.5, 'Dist'),
  ],
};

const COCKPIT = '#c6f432';
const COCKPIT_PANEL = 'rgba(8,10,8,0.8)';
const cockpit: OfficialLook = {
  id: 'cockpit', name: 'Cockpit', accent: COCKPIT, rad: 12, labelPx: 13,
  style: {
    value: { family: MONO, weight: 700, shadow: undefined },
    unit: { size: 0.38 },
    label: { family: MONO, weight: 600, color: 'rgba(230,240,220,0.72)', letterSpacing: 0.08 },
    bar: { fill: solid(COCKPIT) },
    path: { fill: solid(COCKPIT) },
  },
  items: [
    plate([96, 746, 560, 280], COCKPIT_PANEL),
    plate([1264, 746, 560, 280], COCKPIT_PANEL),
    item('speedometer', 'trace', [116, 762, 520, 150], { title: 'Speed' }),
    mini('heartRate', [116, 922, 170, 90]),
    mini('cadence', [291, 922, 170, 90]),
    mini('distance', [466, 922, 170, 90]),
    item('heartRateZones', 'zoneBar', [1284, 762, 520, 56], { title: 'HR zone' }),
    item('gpsPath', 'path', [1284, 834, 352, 176], { rad: 8, value: { mapStyle: 'osmDark' }, style: { mapShape: 'rounded' } }),
    item('altitudeVsDistance', 'vsDistance', [1646, 834, 158, 176], { title: 'Elevation' }),
  ],
};

const ALPINE = '#9fe3f0';
const alpine: OfficialLook = {
  id: 'alpine', name: 'Alpine', accent: ALPINE, labelPx: 18,
  style: { label: { letterSpacing: 0.1 }, bar: { fill: solid(ALPINE) }, path: { fill: solid(ALPINE) } },
  items: [
    plate([96, 866, 720, 160], DRAWER_COLOR),
    mini('altitude', [116, 876, 226, 140], 'Altitude'),
    mini('slope', [342, 876, 226, 140], 'Grade'),
    mini('distance', [568, 876, 228, 140], 'Distance', { value: { decimals: 1 } }),
    item('altitudeVsDistance', 'climbProfile', [1304, 826, 520, 200], { title: 'Climb', style: { background: solid(DRAWER_COLOR) } }),
    item('gpsPath', 'path', [1604, 54, 220, 220], { style: { background: solid(DRAWER_COLOR) } }),
  ],
};

const ENDURANCE = '#4fd1b5';
const ENDURANCE_PANEL = 'rgba(8,20,18,0.78)';
const endurance: OfficialLook = {
  id: 'endurance', name: 'Endurance', accent: ENDURANCE, rad: 14, labelPx: 17,
  style: {
    value: { family: INTER, weight: 700, shadow: undefined },
    unit: { size: 0.38 },
    label: { family: INTER, weight: 600, color: 'rgba(220,244,238,0.75)', letterSpacing: 0.12 },
    bar: { fill: solid(ENDURANCE) },
    path: { fill: solid(ENDURANCE) },
  },
  items: [
    plate([96, 846, 640, 180], ENDURANCE_PANEL),
    plate([1344, 846, 480, 180], ENDURANCE_PANEL),
    mini('heartRateZones', [116, 862, 220, 148], 'Heart rate'),
    item('heartRateZones', 'zoneBar', [346, 862, 370, 62], { title: 'HR zone' }),
    item('speedometer', 'vsTime', [1364, 862, 440, 148], { title: 'Speed' }),
    mini('cadence', [346, 934, 180, 76]),
    mini('distance', [536, 934, 180, 76]),
  ],
};

const MERIDIAN = '#eeb36a';
const meridianBg = { style: { background: solid(DRAWER_COLOR) } };
const meridian: OfficialLook = {
  id: 'meridian', name: 'Meridian', accent: MERIDIAN, labelPx: 16,
  style: { label: { letterSpacing: 0.12 }, bar: { fill: solid(MERIDIAN) }, path: { fill: solid(MERIDIAN) } },
  items: [
    mini('timeDate', [96, 54, 200, 80], 'Time', meridianBg),
    mini('distance', [306, 54, 200, 80], 'Distance', meridianBg),
    item('bearing', 'compass', [1664, 54, 160, 200], { title: 'Heading', ...meridianBg }),
    item('street', 'place', [96, 946, 640, 80], { title: 'Location', ...meridianBg }),
    item('gpsPath', 'path', [1544, 786, 280, 240], meridianBg),
  ],
};

const VECTOR = '#d6f079';
const vectorBar = (kind: string, y: number, title: string): LookItem => item(kind, 'completion', [116, y, 560, 48], { title });
const vector: OfficialLook = {
  id: 'vector', name: 'Vector', accent: VECTOR, labelPx: 14,
  style: {
    value: { family: MONO }, label: { family: MONO, letterSpacing: 0.08 },
    bar: { fill: solid(VECTOR) }, path: { fill: solid(VECTOR) },
  },
  items: [
    plate([96, 806, 600, 220], DRAWER_COLOR),
    plate([1224, 806, 600, 220], DRAWER_COLOR),
    vectorBar('speedometer', 818, 'Speed'),
    vectorBar('heartRate', 868, 'Heart rate'),
    vectorBar('cadence', 918, 'Cadence'),
    vectorBar('altitude', 968, 'Altitude'),
    item('altitudeVsDistance', 'vsDistance', [1244, 818, 340, 196], { title: 'Elevation' }),
    item('gpsPath', 'path', [1594, 818, 210, 196]),
  ],
};

export const OFFICIAL_LOOKS: readonly OfficialLook[] = [
  broadcast, swiss, neon, raceHud, journal, cockpit, alpine, endurance, meridian, vector,
];
