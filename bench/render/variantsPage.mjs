// The page side of the value-variant benchmark, run in the real window and
// in Chromium alike: a 12-gauge 1080p overlay of mixed variants, and each
// variant alone, every frame ended by a one-pixel read-back.
export async function variantsBenchmark(track, frames) {
  const { render, gauges } = window.__tessaloomAutomation;
  await document.fonts.load('650 40px "Inter Variable"');
  const customOps = [];
  for (let i = 0; i < 64; i++) {
    const k = i % 4;
    customOps.push(k === 0 ? { op: 'rect', x: (i % 8) / 8, y: 0.1, w: 0.1, h: ['mul', '@valueNorm', 0.8], fill: '@theme.accent' }
      : k === 1 ? { op: 'circle', cx: ['lerp', 0.1, 0.9, '@valueNorm'], cy: 0.5, r: 0.05, stroke: '@theme.value' }
      : k === 2 ? { op: 'line', x1: 0, y1: ['mul', '@valueNorm', 1], x2: 1, y2: 0.5, stroke: '@theme.label', visible: ['eq', '@config.on', 'true'] }
      : { op: 'text', x: 0.5, y: 0.9, value: '@display', size: 0.2, align: 'center' });
  }
  const custom = { sdkVersion: 1, config: [{ type: 'toggle', key: 'on', label: 'On', default: true }], draw: customOps };
  const mixed = [
    ['power', 'circular'], ['speedometer', 'needleDial'], ['heartRateZones', 'zonePills'], ['power', 'completion'],
    ['bearing', 'tape'], ['bearing', 'compass'], ['speedometer', 'sportDial'], ['lapTimer', 'lapTimer'],
    ['slope', 'vario'], ['heartRate', 'valueInRange'], ['powerZones', 'zoneDashboard'], ['custom', 'custom'],
  ];
  const place = (kind, variant, i) => {
    const g = gauges.createGauge(kind, 'metric', { variant, x: 0.02 + (i % 4) * 0.245, y: 0.03 + Math.floor(i / 4) * 0.32, h: 0.28, w: 0.22 });
    if (variant === 'custom') g.custom = custom;
    return g;
  };
  const overlay = mixed.map(([kind, variant], i) => place(kind, variant, i));
  const singles = [
    ['speedometer', 'mini'], ['power', 'completion'], ['accelLongitudinal', 'positiveNegative'], ['accelLateral', 'valueInRange'],
    ['verticalSpeed', 'vario'], ['slope', 'incline'], ['calories', 'activityTrail'], ['power', 'circular'],
    ['speedometer', 'glowingDial'], ['speedometer', 'needleDial'], ['speedometer', 'sportDial'], ['powerZones', 'powerRing'],
    ['leanAngle', 'tilt'], ['bearing', 'compass'], ['bearing', 'heading'], ['bearing', 'tape'], ['frictionCircle', 'frictionCircle'],
    ['frictionCircle', 'gForcePlot'], ['leanAngle', 'horizon'], ['heartRateZones', 'zonePills'], ['heartRateZones', 'zoneBar'],
    ['heartRateZones', 'zoneArc'], ['powerZones', 'zoneDashboard'], ['heartRateZones', 'zoneReadout'], ['lapTimer', 'lapTimer'],
    ['lapDelta', 'lapDelta'], ['lapList', 'lapList'], ['staticTitle', 'text'], ['custom', 'custom'],
  ];
  const sources = [{ id: 'src', filePath: 'bench', track, offsetSec: 0, stretch: 1 }];
  const canvas = document.createElement('canvas');
  canvas.width = 1920;
  canvas.height = 1080;
  const ctx = canvas.getContext('2d');
  const env = render.makeRenderEnv({ W: 1920, H: 1080, t: 3000, unitSystem: 'metric', duration: track.duration, sources });
  const frame = (list, i) => {
    env.t = 3000 + i / 30;
    render.drawOverlay(ctx, list, env);
    ctx.getImageData(0, 0, 1, 1);
  };
  const stats = (xs) => {
    const s = xs.slice().sort((a, b) => a - b);
    return { median: s[s.length >> 1], p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))] };
  };
  frame(overlay, 0);
  await gauges.waitForImages();
  for (let i = 0; i < 30; i++) frame(overlay, i);
  render.drawTimingReport();
  // The web view's clock ticks in whole milliseconds: single frames give the
  // p95, runs of ten the median.
  const single = [];
  for (let i = 0; i < frames; i++) {
    const t0 = performance.now();
    frame(overlay, i);
    single.push(performance.now() - t0);
  }
  const runs = [];
  for (let r = 0; r < frames / 10; r++) {
    const t0 = performance.now();
    for (let i = 0; i < 10; i++) frame(overlay, r * 10 + i);
    runs.push((performance.now() - t0) / 10);
  }
  const result = { overlay: { median: stats(runs).median, p95: stats(single).p95 }, slowest: render.drawTimingReport(), variants: {} };
  // One gauge drawn 300 times per run, without read-back, per variant.
  for (const [kind, variant] of singles) {
    const g = place(kind, variant, 5);
    for (let i = 0; i < 20; i++) render.drawGaugeSafe(ctx, g, env);
    const per = [];
    for (let r = 0; r < 5; r++) {
      const t0 = performance.now();
      for (let i = 0; i < 300; i++) {
        env.t = 3000 + i / 30;
        render.drawGaugeSafe(ctx, g, env);
      }
      per.push((performance.now() - t0) / 300);
    }
    result.variants[variant === 'mini' || !result.variants[variant] ? variant : `${variant}:${kind}`] = stats(per).median;
  }
  return result;
}
