// The page side of the overlay benchmark, run in the real window and in
// Chromium alike: 12 mini gauges of different fields drawn at 1080p on a
// detached canvas, every frame ended by a one-pixel read-back.
export async function overlayBenchmark(track, frames, longRun) {
  const { render, gauges } = window.__tessaloomAutomation;
  await document.fonts.load('650 40px "Inter Variable"');
  const kinds = ['speedometer', 'heartRate', 'power', 'cadence', 'altitude', 'distance', 'temperature', 'slope',
    'elevationGain', 'timeDate', 'pace', 'distanceHome'];
  const make = (change) => kinds.map((kind, i) => {
    const g = gauges.createGauge(kind, 'metric', { variant: 'mini', x: 0.03 + (i % 4) * 0.24, y: 0.05 + Math.floor(i / 4) * 0.3 });
    change(g, i);
    return g;
  });
  const clip = (channels) => ({ enabled: true, clips: [{ id: 'clip_bench', start: 0, end: 1e6, channels: Object.fromEntries(
    Object.entries(channels).map(([key, v]) => [key, { kind: 'scalar', enabled: true, keys: [{ id: `kf_${key}`, t: 0, v, ease: 'linear' }] }])) }] });
  const sets = {
    default: make(() => undefined),
    ...(window.__benchExtra ? { noShadow: make((g) => { g.style.value = { ...g.style.value, shadow: undefined }; }),
      opacityOnly: make((g, i) => { if (i < 4) g.style.opacity = 0.5; }),
      blurOnly: make((g, i) => { if (i < 2) g.timeline = clip({ blur: 6 }); }),
      shadowOnly: make((g, i) => { if (i < 2) g.timeline = clip({ shadowOpacity: 0.6, shadowY: 8, shadowBlur: 12 }); }),
      noText: make((g) => { g.style.value = { ...g.style.value, show: false }; g.showTitle = false; g.style.unit = { ...g.style.unit, show: false }; }) } : {}),
    rolling: make((g) => { g.value.animation = { ...g.value.animation, motion: true }; }),
    effects: make((g, i) => {
      if (i < 4) g.style.opacity = 0.5;
      else if (i < 6) g.timeline = clip({ blur: 6 });
      else if (i < 8) g.timeline = clip({ shadowOpacity: 0.6, shadowY: 8, shadowBlur: 12 });
    }),
  };
  const sources = [{ id: 'src', filePath: 'bench.fit', track, offsetSec: 0, stretch: 1 }];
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
  // The web view's clock has a resolution of one millisecond: single frames
  // give the p95, runs of ten the median.
  const measure = (list) => {
    for (let i = 0; i < 30; i++) frame(list, i);
    const single = [];
    for (let i = 0; i < frames; i++) {
      const t0 = performance.now();
      frame(list, i);
      single.push(performance.now() - t0);
    }
    const runs = [];
    for (let r = 0; r < frames / 10; r++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) frame(list, r * 10 + i);
      runs.push((performance.now() - t0) / 10);
    }
    return { median: stats(runs).median, p95: stats(single).p95 };
  };
  // Icons rasterise asynchronously: let them arrive before timing.
  frame(sets.default, 0);
  await gauges.waitForImages();
  const result = {};
  for (const [name, list] of Object.entries(sets)) result[name] = measure(list);
  const full = [];
  for (let i = 0; i < 30; i++) {
    const t0 = performance.now();
    ctx.getImageData(0, 0, 1920, 1080);
    full.push(performance.now() - t0);
  }
  result.readback = stats(full);
  for (let i = 0; i < longRun; i++) frame(i % 2 ? sets.rolling : sets.default, i);
  result.caches = { ...render.textCacheSizes(), digitMetrics: render.digitMetricsCacheSize(), buffers: render.effectBufferCount() };
  result.heapMB = performance.memory ? Math.round(performance.memory.usedJSHeapSize / 1e5) / 10 : null;
  result.timing = render.drawTimingReport();
  return result;
}
