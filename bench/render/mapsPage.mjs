// The page side of the map and graph benchmark, run in the real window and
// in Chromium alike: each graph, map and route variant alone at its default
// size on a 1080p frame over a 20,000-sample route with every tile ready
// (generated in the page), each frame ended by a one-pixel read-back; the
// one-off builds; and what the travelled line costs with and without its
// colour buckets.
export async function mapsBenchmark(track, bigTrack, frames) {
  const { render, gauges } = window.__tessaloomAutomation;
  await document.fonts.load('650 40px "Inter Variable"');
  const tile = (z, x, y) => {
    const c = document.createElement('canvas');
    c.width = 256;
    c.height = 256;
    const g = c.getContext('2d');
    g.fillStyle = `rgb(${(x * 37) % 256},${(y * 59) % 256},${(z * 17) % 256})`;
    g.fillRect(0, 0, 256, 256);
    g.strokeStyle = '#fff';
    g.strokeRect(8, 8, 240, 240);
    return c;
  };
  render.setTileImageSource(async (_provider, z, x, y) => tile(z, x, y));
  const sources = [{ id: 'src', filePath: 'bench', track, offsetSec: 0, stretch: 1 }];
  const canvas = document.createElement('canvas');
  canvas.width = 1920;
  canvas.height = 1080;
  const ctx = canvas.getContext('2d');
  const last = track.samples[track.samples.length - 1].t;
  const env = render.makeRenderEnv({ W: 1920, H: 1080, t: last * 0.8, unitSystem: 'metric', duration: last, sources });
  const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
  const variants = [
    ['heartRate', 'vsTime'], ['speedometer', 'vsDistance'], ['gforce', 'scope'], ['speedometer', 'trace'],
    ['altitude', 'climbProfile'], ['gpsPath', 'path'], ['gpsPathCompass', 'pathCompass'], ['gpsPath', 'pathRadar'],
    ['gps3d', 'path3d'], ['street', 'place'],
  ];
  const result = { perFrame: {}, builds: {}, line: {} };
  const drawOne = (g, i) => {
    env.t = last * 0.8 + i / 30;
    render.drawGaugeSafe(ctx, g, env);
    ctx.getImageData(0, 0, 1, 1);
  };
  for (const [kind, variant] of variants) {
    const g = gauges.createGauge(kind, 'metric', { variant, x: 0.3, y: 0.3, aspect: 1080 / 1920 });
    // Until every tile the gauge asks for has arrived.
    await render.renderUntilTilesLoaded(() => drawOne(g, 0));
    for (let i = 0; i < 30; i++) drawOne(g, i);
    const runs = [];
    for (let r = 0; r < frames / 10; r++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) drawOne(g, r * 10 + i);
      runs.push((performance.now() - t0) / 10);
    }
    result.perFrame[variant] = median(runs);
  }
  // Builds: a new layout (gauge size) forces the route layer, a new gauge id
  // the mosaic, a new track the whole-track graph.
  const firstDraw = async (make, n, warm) => {
    const times = [];
    for (let k = 0; k < n; k++) {
      const g = make(k);
      await render.renderUntilTilesLoaded(() => warm(g));
      const t0 = performance.now();
      render.drawGaugeSafe(ctx, g, env);
      ctx.getImageData(0, 0, 1, 1);
      const first = performance.now() - t0;
      const t1 = performance.now();
      render.drawGaugeSafe(ctx, g, env);
      ctx.getImageData(0, 0, 1, 1);
      times.push(first - (performance.now() - t1));
    }
    return median(times);
  };
  result.builds.routeLayer = await firstDraw((k) => {
    const g = gauges.createGauge('gpsPath', 'path', { x: 0.3, y: 0.3, w: 0.2 + k * 0.003, h: 0.3, aspect: 1080 / 1920 });
    return g;
  }, 9, (g) => {
    // Tiles of the new layout are loaded through a throwaway twin at the same layout.
    const twin = { ...g, style: { ...g.style, path: { ...g.style.path, width: g.style.path.width + 0.5 } } };
    render.drawGaugeSafe(ctx, twin, env);
  });
  result.builds.mosaic = await firstDraw((k) => {
    const g = gauges.createGauge('gps3d', 'path3d', { x: 0.3, y: 0.3, aspect: 1080 / 1920 });
    g.id = `mosaic-${k}`;
    return g;
  }, 9, (g) => render.drawGaugeSafe(ctx, { ...g, id: `${g.id}-warm` }, env));
  const bigSources = [{ id: 'big', filePath: 'bench', track: bigTrack, offsetSec: 0, stretch: 1 }];
  const graphTimes = [];
  for (let k = 0; k < 7; k++) {
    const copy = { ...bigTrack, samples: bigTrack.samples.slice() };
    const e = render.makeRenderEnv({ W: 1920, H: 1080, t: 1000, unitSystem: 'metric', duration: 1, sources: [{ ...bigSources[0], track: copy }] });
    const g = gauges.createGauge('heartRate', 'vsTime', { x: 0.3, y: 0.3, aspect: 1080 / 1920 });
    render.drawGaugeSafe(ctx, g, e);
    const t0 = performance.now();
    const again = { ...g, layout: { ...g.layout, w: g.layout.w + 0.01 } };
    render.drawGaugeSafe(ctx, again, e);
    ctx.getImageData(0, 0, 1, 1);
    const first = performance.now() - t0;
    const t1 = performance.now();
    render.drawGaugeSafe(ctx, again, e);
    ctx.getImageData(0, 0, 1, 1);
    graphTimes.push(first - (performance.now() - t1));
  }
  result.builds.graph200k = median(graphTimes);
  // The travelled line: 16,000 points in one colour, in 24 ramp buckets, and
  // one stroke per segment as the unbatched peer.
  const n = 16_000;
  const xs = new Float64Array(n);
  const ys = new Float64Array(n);
  const fr = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    xs[i] = 200 + 600 * (i / n) + 40 * Math.sin(i / 50);
    ys[i] = 300 + 200 * Math.sin(i / 700) + 30 * Math.cos(i / 37);
    fr[i] = 0.5 + 0.5 * Math.sin(i / 300);
  }
  const ramp = ['#4cc38a', '#d6a243', '#e5534b'];
  ctx.lineWidth = 6;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  const time = (draw) => {
    const runs = [];
    for (let r = 0; r < 15; r++) {
      const t0 = performance.now();
      draw();
      ctx.getImageData(0, 0, 1, 1);
      runs.push(performance.now() - t0);
    }
    return median(runs);
  };
  result.line.solid = time(() => render.drawRoutePolyline(ctx, xs, ys, n, null, '#4cc38a', null, null));
  result.line.buckets = time(() => render.drawRoutePolyline(ctx, xs, ys, n, null, '#4cc38a', fr, ramp));
  result.line.perSegment = time(() => {
    for (let i = 0; i + 1 < n; i++) {
      ctx.beginPath();
      ctx.moveTo(xs[i], ys[i]);
      ctx.lineTo(xs[i + 1], ys[i + 1]);
      ctx.strokeStyle = ramp[Math.min(2, Math.floor(fr[i + 1] * 3))];
      ctx.stroke();
    }
  });
  render.setTileImageSource(null);
  return result;
}
