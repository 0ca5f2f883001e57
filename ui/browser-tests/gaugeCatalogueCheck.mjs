// A page script run in the built interface (Chromium) and in the real window
// (WebKitWebDriver) through the automation handle: one gauge of every kind in
// each of its variants on a landscape and a portrait project, a switch of
// the frame and back, and a clip evaluated with every ease. Returns a plain
// summary; `problems` lists whatever went wrong.
export function checkGaugeCatalogue() {
  const { gauges: G, store } = window.__tessaloomAutomation;
  const st = () => store.getState();
  const problems = [];
  const note = (what) => {
    if (problems.length < 20) problems.push(what);
  };
  const inside = (l) => l.x >= 0 && l.y >= 0 && l.w > 0 && l.h > 0 && l.x + l.w <= 1 + 1e-9 && l.y + l.h <= 1 + 1e-9;
  const near = (a, b) => Math.abs(a - b) < 1e-12;
  const frames = [{ width: 1920, height: 1080 }, { width: 1080, height: 1920 }];
  let created = 0;
  let sameAfterSwitch = 0;
  const examples = {};
  try {
    frames.forEach((frame, f) => {
      st().resetProject();
      st().setProject({ resolution: frame });
      const { look, defaults, unitSystem } = st().project;
      const aspect = frame.height / frame.width;
      const list = [];
      G.GAUGE_KINDS.forEach((row, k) => {
        for (const variant of row.variants) {
          const g = G.createGauge(row.kind, unitSystem, { variant, aspect, x: (k % 6) / 6, y: (list.length % 9) / 9 }, look, defaults);
          g.layout.x = Math.min(g.layout.x, 1 - g.layout.w);
          g.layout.y = Math.min(g.layout.y, 1 - g.layout.h);
          if (g.kind !== row.kind || g.variant !== variant) note(`${row.kind}/${variant} came out as ${g.kind}/${g.variant}`);
          if (!inside(g.layout)) note(`${row.kind}/${variant} outside the frame: ${JSON.stringify(g.layout)}`);
          list.push(g);
        }
      });
      created += list.length;
      const speed = G.createGauge('speedometer', unitSystem, { variant: 'needleDial', aspect });
      const zones = G.createGauge('heartRateZones', unitSystem, { aspect });
      examples[`${frame.width}x${frame.height}`] = {
        needleDial: [speed.layout.w, speed.layout.h],
        heartRateZones: [zones.layout.w, zones.layout.h],
      };
      const s = aspect > 1 ? 9 / 16 : 1;
      const needle = aspect > 1 ? [0.2, 0.1125] : [0.1125, 0.2];
      if (!near(speed.layout.w, needle[0]) || !near(speed.layout.h, needle[1])) note(`needleDial size ${speed.layout.w}x${speed.layout.h}`);
      if (!near(zones.layout.h, 0.1 * s) || !near(zones.layout.w, 0.32 * (aspect > 1 ? 16 / 9 : 1))) {
        note(`heartRateZones size ${zones.layout.w}x${zones.layout.h}`);
      }
      st().setGauges(list);
      st().setProject({ resolution: frames[1 - f] });
      for (const g of st().gauges) if (!inside(g.layout)) note(`${g.kind}/${g.variant} outside the switched frame`);
      st().setProject({ resolution: frame });
      st().gauges.forEach((g, i) => {
        if (g.layout === list[i].layout) sameAfterSwitch++;
        else note(`${g.kind}/${g.variant} got a new layout object back`);
      });
    });

    const eases = ['hold', 'linear', 'easeIn', 'easeOut', 'easeInOut', 'bezier'];
    const channels = {};
    for (const ease of eases) {
      channels[ease] = {
        kind: 'scalar', enabled: true,
        keys: [
          { id: `kf_${ease}0`, t: 0, v: 0, ease, bezier: [0.42, 0, 0.58, 1] },
          { id: `kf_${ease}1`, t: 4, v: 100, ease: 'linear' },
        ],
      };
    }
    channels.tint = {
      kind: 'color', enabled: true,
      keys: [{ id: 'kf_c0', t: 0, color: '#ff0000', ease: 'easeInOut' }, { id: 'kf_c1', t: 4, color: '#0000ff', ease: 'linear' }],
    };
    const timeline = { enabled: true, clips: [{ id: 'clip_all', start: 1, end: 5, channels }] };
    let evaluated = 0;
    for (let i = 0; i < 1000; i++) {
      const t = 1 + (4 * i) / 999;
      const active = G.activeClipAt(timeline, t, 5);
      if (!active) {
        note(`no clip at ${t}`);
        continue;
      }
      const values = G.clipValuesAt(active.clip, active.localT);
      for (const ease of eases) {
        const v = values.scalars[ease];
        if (!(v >= 0 && v <= 100)) note(`${ease} at ${t}: ${v}`);
      }
      if (!/^(rgb\(\d+, 0, \d+\)|#ff0000|#0000ff)$/.test(values.colors.tint)) note(`tint at ${t}: ${values.colors.tint}`);
      evaluated++;
    }
    return { created, sameAfterSwitch, evaluated, examples, problems };
  } catch (error) {
    note(`threw: ${error && error.stack ? error.stack : error}`);
    return { created, sameAfterSwitch, evaluated: 0, examples, problems };
  } finally {
    st().resetProject();
  }
}

// Every built-in icon rasterized through the page's own canvas and image
// loader: returns the ids that came out empty or not in the tint.
export async function checkIconRasters() {
  const { gauges: G } = window.__tessaloomAutomation;
  const color = '#10e070';
  for (const icon of G.ICONS) G.iconRaster(icon.id, color, 48);
  await G.waitForImages();
  const bad = [];
  for (const icon of G.ICONS) {
    const canvas = G.iconRaster(icon.id, color, 48);
    if (!canvas) {
      bad.push(`${icon.id}: none`);
      continue;
    }
    const { data } = canvas.getContext('2d').getImageData(0, 0, 48, 48);
    let inked = 0;
    let offTint = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i + 3] < 255) continue;
      inked++;
      if (data[i] !== 0x10 || data[i + 1] !== 0xe0 || data[i + 2] !== 0x70) offTint++;
    }
    if (inked < 40 || offTint > 0 || data[3] !== 0) bad.push(`${icon.id}: ${inked} inked, ${offTint} off the tint`);
  }
  return { icons: G.ICONS.length, bad };
}
