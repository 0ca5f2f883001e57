// Contact sheets of the value gauges: each sheet is a group of variants
// drawn side by side from one made-up Track at one instant, in the built
// interface through the automation handle, and read back as a PNG.

// [kind, variant, patch]; the patch is merged over the created gauge.
export const CONTACT_SHEETS = {
  bars: {
    columns: 4,
    gauges: [
      ['speedometer', 'mini'], ['power', 'completion'], ['accelLongitudinal', 'positiveNegative'], ['accelLateral', 'valueInRange'],
      ['verticalSpeed', 'vario'], ['slope', 'incline'], ['calories', 'activityTrail'],
    ],
  },
  dials: {
    columns: 4,
    gauges: [
      ['power', 'circular'], ['power', 'arcDial'], ['speedometer', 'glowingDial'], ['speedometer', 'needleDial'],
      ['speedometer', 'sportDial'], ['powerZones', 'powerRing'], ['leanAngle', 'tilt'],
    ],
  },
  motion: {
    columns: 3,
    gauges: [
      ['bearing', 'compass'], ['bearing', 'heading'], ['bearing', 'tape'],
      ['frictionCircle', 'frictionCircle'], ['frictionCircle', 'gForcePlot'], ['leanAngle', 'horizon'],
    ],
  },
  zones: {
    columns: 2,
    gauges: [
      ['heartRateZones', 'zonePills'], ['heartRateZones', 'zoneBar'], ['heartRateZones', 'zoneArc'],
      ['powerZones', 'zoneDashboard'], ['heartRateZones', 'zoneReadout'],
    ],
  },
  laps: {
    columns: 3,
    gauges: [
      ['lapTimer', 'lapTimer'], ['lapDelta', 'lapDelta'], ['lapList', 'lapList'],
      ['staticTitle', 'text', { text: 'SUMMIT PUSH' }], ['staticImage', 'image'], ['custom', 'custom'],
    ],
  },
  graphs: {
    columns: 2,
    gauges: [
      ['heartRate', 'vsTime'], ['speedometer', 'vsDistance'], ['gforce', 'scope'], ['speedometer', 'trace'],
      ['altitude', 'climbProfile'],
    ],
  },
  // Without basemaps: the sheet must not depend on a tile server.
  maps: {
    columns: 3,
    gauges: [
      ['gpsPath', 'path', { value: { mapStyle: 'none' } }], ['gpsPathCompass', 'pathCompass', { value: { mapStyle: 'none' }, style: { mapShape: 'circle' } }],
      ['gpsPath', 'pathRadar'], ['gps3d', 'path3d', { value: { mapStyle: 'none' } }], ['street', 'place'],
    ],
  },
};

// Runs in the page: returns the sheet as a PNG data URL, where each gauge
// went (for naming the one that changed) and any "failed to draw" message.
export async function drawContactSheet(sheet) {
  const { gauges: G, render: R } = window.__tessaloomAutomation;
  const W = 768;
  const H = 432;
  const T = 100;

  await R.loadFonts(['Inter Variable', 'JetBrains Mono Variable']);
  await document.fonts.ready;

  const laps = [
    { index: 0, startT: 0, endT: 10, duration: 10, isComplete: false },
    { index: 1, startT: 10, endT: 70, duration: 60, isComplete: true },
    { index: 2, startT: 70, endT: 125, duration: 55, isComplete: true },
    { index: 3, startT: 125, endT: 190, duration: 65, isComplete: true },
    { index: 4, startT: 190, endT: 250, duration: 60, isComplete: true },
  ];
  const lapAt = (t) => laps.findIndex((l) => t >= l.startT && t < l.endT);
  const samples = [];
  for (let i = 0; i <= 250; i++) {
    const t = i;
    const lap = lapAt(t);
    samples.push({
      t,
      lat: 45 + 0.001 * Math.sin(t / 20),
      lon: 7 + 0.001 * Math.cos(t / 20),
      ele: 300 + 20 * Math.sin(t / 30),
      speed: 8 + 4 * Math.sin(t / 15),
      distance: 40 * t,
      hr: 120 + 40 * Math.sin(t / 25),
      power: 200 + 120 * Math.sin(t / 10),
      cadence: 85,
      temp: 18,
      grade: 8 * Math.sin(t / 12),
      heading: (t * 3) % 360,
      lean: 30 * Math.sin(t / 8),
      gforce: 1 + 0.3 * Math.sin(t / 5),
      lateralG: 0.6 * Math.sin(t / 7),
      longitudinalG: 0.4 * Math.cos(t / 9),
      calories: 2 * t,
      steps: 3 * t,
      lapIndex: lap,
      lapTime: t - (laps[lap]?.startT ?? 0),
      deltaToBest: 0.8 * Math.sin(t / 13),
      accel: [0.1 * i, 0, 9.8],
    });
  }
  const fields = Object.keys(samples[0]).filter((k) => k !== 't');
  const track = {
    name: 'sheet', source: 'csv', duration: 250, sampleCount: samples.length, availableFields: fields, stats: [],
    samples, laps, bestLap: 2,
  };

  // A small picture for the image gauge: two flat shapes, nothing to blur.
  const picture = document.createElement('canvas');
  picture.width = 64;
  picture.height = 48;
  const p = picture.getContext('2d');
  p.fillStyle = '#1f7ae0';
  p.fillRect(0, 0, 64, 48);
  p.fillStyle = '#ffd23f';
  p.beginPath();
  p.moveTo(8, 40);
  p.lineTo(32, 8);
  p.lineTo(56, 40);
  p.closePath();
  p.fill();
  const imageRef = picture.toDataURL('image/png');

  const custom = {
    sdkVersion: 1,
    config: [],
    draw: [
      { op: 'rect', x: 0.05, y: 0.75, w: ['mul', '@valueNorm', 0.9], h: 0.12, radius: 0.03, fill: '@theme.accent' },
      { op: 'circle', cx: 0.2, cy: 0.35, r: 0.15, stroke: '@theme.value', lineWidth: 0.03 },
      { op: 'arc', cx: 0.2, cy: 0.35, r: 0.1, from: -90, to: ['add', -90, ['mul', '@valueNorm', 360]], stroke: '@theme.accent', lineWidth: 0.04 },
      { op: 'line', x1: 0.05, y1: 0.65, x2: 0.95, y2: 0.65, stroke: '@theme.label', lineWidth: 0.01 },
      { op: 'poly', points: [[0.85, 0.1], [0.95, 0.5], [0.75, 0.5]], fill: '#e05a1f' },
      { op: 'text', x: 0.6, y: 0.5, value: '@display', size: 0.3, align: 'center' },
    ],
  };

  const merge = (target, patch) => {
    if (!patch || typeof patch !== 'object' || Array.isArray(patch)) return patch;
    const out = { ...target };
    for (const [k, v] of Object.entries(patch)) out[k] = v && typeof v === 'object' && !Array.isArray(v) && target?.[k] ? merge(target[k], v) : v;
    return out;
  };

  const rows = Math.ceil(sheet.gauges.length / sheet.columns);
  const cw = W / sheet.columns;
  const ch = H / rows;
  if (!Number.isInteger(cw) || !Number.isInteger(ch)) throw new Error(`cells of ${cw}x${ch} px do not tile the sheet`);
  const pad = 10;
  const cells = [];
  const list = sheet.gauges.map(([kind, variant, patch], i) => {
    let g = G.createGauge(kind, 'metric', { variant, aspect: H / W });
    if (g.variant !== variant) throw new Error(`${kind}/${variant} came out as ${g.kind}/${g.variant}`);
    if (variant === 'image') g.imageRef = imageRef;
    if (variant === 'custom') g.custom = custom;
    if (patch) g = merge(g, patch);
    // No easing towards the value: the frame depends on the instant alone.
    g.value = { ...g.value, animation: { ...g.value.animation, type: 'none' } };
    const cx = (i % sheet.columns) * cw;
    const cy = Math.floor(i / sheet.columns) * ch;
    const aspect = (g.layout.w * W) / (g.layout.h * H);
    const fit = Math.min((cw - 2 * pad) / aspect, ch - 2 * pad);
    const gw = fit * aspect;
    const gh = fit;
    g.layout = { ...g.layout, x: (cx + (cw - gw) / 2) / W, y: (cy + (ch - gh) / 2) / H, w: gw / W, h: gh / H, rotation: 0 };
    cells.push({ name: `${kind}/${variant}`, x: cx, y: cy, w: cw, h: ch });
    return g;
  });

  const env = R.makeRenderEnv({
    W, H, t: T, unitSystem: 'metric', duration: track.duration,
    sources: [{ id: 'sheet', filePath: '', track, offsetSec: 0, stretch: 1 }],
  });
  const overlay = document.createElement('canvas');
  overlay.width = W;
  overlay.height = H;
  const octx = overlay.getContext('2d');
  const failures = [];
  const error = console.error;
  console.error = (...args) => failures.push(args.map(String).join(' '));
  try {
    // The first pass starts the image loads; the sheet is drawn once they settle.
    R.drawOverlay(octx, list, env);
    await G.waitForImages();
    failures.length = 0;
    R.drawOverlay(octx, list, env);
  } finally {
    console.error = error;
  }

  const out = document.createElement('canvas');
  out.width = W;
  out.height = H;
  const ctx = out.getContext('2d');
  ctx.fillStyle = '#262a31';
  ctx.fillRect(0, 0, W, H);
  ctx.strokeStyle = '#3b414b';
  ctx.lineWidth = 1;
  for (const c of cells) ctx.strokeRect(c.x + 0.5, c.y + 0.5, c.w - 1, c.h - 1);
  ctx.drawImage(overlay, 0, 0);
  return { png: out.toDataURL('image/png'), cells, failures, width: W, height: H };
}
