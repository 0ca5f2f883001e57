// The stage's ink measurement and canvas backing on real canvases.
const close = (a, b, eps) => Math.abs(a - b) < eps;

export async function stageBrowserTests({ test, context, origin, expectEqual }) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1600, height: 900, deviceScaleFactor: 3, mobile: false });
  try {
    await page.goto(`${origin}/probe/`);
    await page.waitForFunction(() => document.title === 'probe ready');

    await test('ink bounds: a titled dial, a rotated gauge measured unrotated, an empty gauge', async () => {
      const layout = { x: 0.3, y: 0.3, w: 0.2, h: 0.3 };
      const titled = { title: 'POWER', showTitle: true };
      const { ink } = await page.evaluate(([l, e]) => window.probe.inkBounds('power', 'circular', l, {}, e), [layout, titled]);
      if (!(ink.w > 0.02 && ink.h > 0.02)) throw new Error(`dial ink too small: ${JSON.stringify(ink)}`);
      if (!(ink.x >= 0.2 - 1e-9 && ink.x + ink.w <= 0.6 + 1e-9 && ink.y >= 0.15 - 1e-9 && ink.y + ink.h <= 0.75 + 1e-9)) {
        throw new Error(`dial ink outside the scan region: ${JSON.stringify(ink)}`);
      }
      if (close(ink.x, 0.3, 1e-6) && close(ink.w, 0.2, 1e-6) && close(ink.h, 0.3, 1e-6)) throw new Error('dial ink is only its layout box');
      const turned = await page.evaluate(([l, e]) => window.probe.inkBounds('power', 'circular', l, { rotationDeg: 45 }, e), [layout, titled]);
      for (const k of ['x', 'y', 'w', 'h']) {
        if (!close(turned.ink[k], ink[k], 2 / 1080)) throw new Error(`rotated ink ${JSON.stringify(turned.ink)} differs from ${JSON.stringify(ink)}`);
      }
      const empty = await page.evaluate((l) => window.probe.inkBounds('staticTitle', 'text', l, { background: null }, { text: '', title: '', showTitle: false }), layout);
      expectEqual(empty.ink, layout, 'an empty gauge keeps its layout box');
    });

    await test('the stage canvas backs at most twice its size and draws a gauge', async () => {
      await page.goto(`${origin}/`);
      await page.waitForFunction(() => !!window.__tessaloomAutomation?.gauges);
      await page.evaluate(() => {
        const { store, gauges } = window.__tessaloomAutomation;
        const g = gauges.createGauge('speedometer', 'metric');
        store.getState().addGauge({ ...g, layout: { ...g.layout, x: 0.4, y: 0.4 } });
      });
      await page.waitForFunction(() => {
        const c = document.querySelector('[data-stage-canvas]');
        return c && c.width > 0 && c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some((v, i) => i % 4 === 3 && v > 24);
      }, null, { timeout: 10_000 });
      const sizes = await page.evaluate(() => {
        const c = document.querySelector('[data-stage-canvas]');
        return { w: c.width, h: c.height, cssW: c.getBoundingClientRect().width, cssH: c.getBoundingClientRect().height, dpr: devicePixelRatio };
      });
      expectEqual(sizes.dpr, 3, 'device scale');
      expectEqual([sizes.w, sizes.h], [Math.round(sizes.cssW * 2), Math.round(sizes.cssH * 2)], 'backing size');
      const outline = await page.locator('.stage-outline').count();
      expectEqual(outline, 1, 'selection outline of the new gauge');
    });
  } finally {
    await page.close();
  }
}
