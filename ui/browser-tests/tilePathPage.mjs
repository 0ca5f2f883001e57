// Runs in the page: a path gauge over the loopback tile server's generated
// tiles, and for every tile of its layout whether the tile's colour shows
// inside the rectangle the layout gives it.
export async function drawPathOverTiles() {
  const { gauges: G, render: R } = window.__tessaloomAutomation;
  const W = 960;
  const H = 540;
  const samples = [];
  for (let i = 0; i <= 200; i++) samples.push({ t: i, lat: 45.45 + 0.0004 * i, lon: 9.18 + 0.0006 * i, speed: 6 });
  const track = { name: 'tiles', source: 'csv', duration: 200, sampleCount: samples.length, availableFields: ['lat', 'lon', 'speed'], stats: [], samples };
  const g = G.createGauge('gpsPath', 'path', { variant: 'path', aspect: H / W });
  g.value = { ...g.value, mapStyle: 'osm', gradientField: 'none' };
  g.style = { ...g.style, mapShape: 'rect', background: null, path: { ...g.style.path, width: 0.2 } };
  g.layout = { ...g.layout, x: 0.1, y: 0.1, w: 0.5, h: 0.6 };
  const canvas = document.createElement('canvas');
  canvas.width = W;
  canvas.height = H;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  const env = R.makeRenderEnv({ W, H, t: 0, unitSystem: 'metric', duration: 200, sources: [{ id: 's', filePath: '', track, offsetSec: 0, stretch: 1 }] });
  const left = await R.renderUntilTilesLoaded(() => R.drawOverlay(ctx, [g], env), 15_000);
  const rect = { x: Math.round(0.1 * W), y: Math.round(0.1 * H), w: Math.round(0.6 * W) - Math.round(0.1 * W), h: Math.round(0.7 * H) - Math.round(0.1 * H) };
  const layout = R.tileLayout('osm', R.routeBounds(track), rect);
  const span = 256 * layout.scale;
  const tiles = [];
  for (const t of layout.tiles) {
    const x0 = Math.max(rect.x, t.x * span + layout.offsetX) + 3;
    const x1 = Math.min(rect.x + rect.w, (t.x + 1) * span + layout.offsetX) - 3;
    const y0 = Math.max(rect.y, t.y * span + layout.offsetY) + 3;
    const y1 = Math.min(rect.y + rect.h, (t.y + 1) * span + layout.offsetY) - 3;
    if (!(x1 > x0 && y1 > y0)) continue;
    const want = [(t.x * 29) % 256, (t.y * 53) % 256, (layout.z * 10) % 256];
    const probes = [[x0, y0], [x1, y0], [x0, y1], [x1, y1], [(x0 + x1) / 2, (y0 + y1) / 2]];
    const hits = probes.filter(([x, y]) => {
      const p = ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data;
      return Math.abs(p[0] - want[0]) <= 1 && Math.abs(p[1] - want[1]) <= 1 && Math.abs(p[2] - want[2]) <= 1;
    }).length;
    tiles.push({ tile: `${layout.z}/${t.x}/${t.y}`, hits });
  }
  return { left, z: layout.z, tiles };
}
