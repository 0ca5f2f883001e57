// Gauge library figures in the real window (run under a display:
// xvfb-run -a -s "-screen 0 1920x1080x24" node tests/e2e/library-bench.mjs):
// - one preview-loop frame with 12 gauge cards in view, against the 33 ms
//   frame budget (aim: 95th percentile <= 8 ms);
// - one frame of the looks carousel with three looks in view (aim <= 8 ms);
// - applying a 12-gauge layout (aim <= 16 ms);
// - the page's loop once the panel is closed, and a loop under reduced motion.
import { startSession } from './driver.mjs';
import { enterEditor } from './enterEditor.mjs';

const FRAMES = Number(process.env.FRAMES ?? 240);

const session = await startSession();
await enterEditor(session);
try {
  for (let i = 0; i < 200 && !(await session.execute('return !!window.__tessaloomAutomation?.preview;')); i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
  const result = await session.run(`
    const [frames] = args;
    const { preview, profiles, store } = window.__tessaloomAutomation;
    const pct = (xs, q) => { const s = xs.slice().sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };
    const host = document.createElement('div');
    host.style.cssText = 'position:fixed;left:0;top:0;width:320px;display:grid;grid-template-columns:1fr 1fr;gap:6px;z-index:9999';
    document.body.appendChild(host);
    const canvas = (w, h) => {
      const c = document.createElement('canvas');
      c.style.cssText = 'width:' + w + 'px;height:' + h + 'px';
      host.appendChild(c);
      preview.fitCanvasToElement(c);
      return c;
    };
    // One loop frame, driven by hand so that only its own work is timed; a
    // one-pixel read-back makes the web view finish drawing within the frame.
    async function loopFrames(register, canvases) {
      let pending = null;
      const loop = preview.createPreviewLoop({ requestFrame: (run) => { pending = run; }, reducedMotion: () => false });
      const removes = register(loop);
      const times = [];
      let now = 0;
      for (let i = 0; i < frames && pending; i++) {
        now += 34;
        const run = pending; pending = null;
        const t0 = performance.now();
        run(now);
        for (const c of canvases) c.getContext('2d').getImageData(0, 0, 1, 1);
        times.push(performance.now() - t0);
        if (i % 20 === 0) await new Promise((r) => setTimeout(r, 0));
      }
      removes.forEach((r) => r());
      return { median: pct(times, 0.5), p95: pct(times, 0.95) };
    }
    const kinds = ['speedometer', 'pace', 'distance', 'altitude', 'slope', 'bearing', 'heartRate', 'heartRateZones',
      'cadence', 'power', 'gforce', 'leanAngle'];
    const cards = kinds.map(() => canvas(150, 94));
    const cardFrame = await loopFrames((loop) => kinds.map((kind, i) => {
      const { variants, home } = preview.previewVariants(kind);
      return loop.registerKindPreview({ canvas: cards[i], kind, unitSystem: 'metric', variants, home, cycleStart: null,
        index: -1, gauge: null, referenceHeight: 1, visible: true, cycling: () => i === 0 });
    }), cards);
    host.innerHTML = '';
    const looks = profiles.builtinLooks().slice(0, 3);
    const lookCanvases = looks.map(() => canvas(185, 116));
    const carouselFrame = await loopFrames((loop) => looks.map((look, i) => loop.registerGroupPreview({
      canvas: lookCanvases[i], gauges: look.gauges, unitSystem: 'metric', visible: true, flow: null })), lookCanvases);
    host.remove();

    const broadcast = profiles.builtinLooks()[0];
    const extra = profiles.builtinProfiles()[0].gauges[5];
    const twelve = { ...broadcast, id: 'bench.twelve', gauges: [...broadcast.gauges, extra] };
    const applyTimes = [];
    for (let i = 0; i < 60; i++) {
      const t0 = performance.now();
      profiles.applyProfileFrom(twelve);
      applyTimes.push(performance.now() - t0);
    }
    const gauges = store.getState().gauges.length;

    store.getState().setActivePanel('gauges');
    await new Promise((r) => setTimeout(r, 1500));
    const openRunning = preview.previewLoop().running();
    store.getState().setActivePanel('data');
    await new Promise((r) => setTimeout(r, 300));
    const closedRunning = preview.previewLoop().running();

    let stoppedAfter = null;
    {
      const loop = preview.createPreviewLoop({ requestFrame: (run) => requestAnimationFrame(run), reducedMotion: () => true });
      const c = document.createElement('canvas');
      const { variants, home } = preview.previewVariants('speedometer');
      const t0 = performance.now();
      const remove = loop.registerKindPreview({ canvas: c, kind: 'speedometer', unitSystem: 'metric', variants, home,
        cycleStart: null, index: -1, gauge: null, referenceHeight: 1, visible: true, cycling: () => false });
      while (loop.running() && performance.now() - t0 < 5000) await new Promise((r) => setTimeout(r, 20));
      stoppedAfter = performance.now() - t0;
      remove();
    }
    return { cardFrame, carouselFrame, apply: { median: pct(applyTimes, 0.5), p95: pct(applyTimes, 0.95) }, gauges,
      openRunning, closedRunning, stoppedAfter };`, FRAMES);
  if (result.thrown) throw new Error(result.thrown);
  const r = result.value;
  const ms = (x) => `${x.toFixed(2)} ms`;
  console.log(`preview loop frame, 12 cards: median ${ms(r.cardFrame.median)}, p95 ${ms(r.cardFrame.p95)} `
    + `(${(r.cardFrame.p95 / 8).toFixed(2)}x the 8 ms aim, ${(r.cardFrame.p95 / 33.3).toFixed(2)}x the 33 ms budget)`);
  console.log(`carousel frame, 3 looks: median ${ms(r.carouselFrame.median)}, p95 ${ms(r.carouselFrame.p95)} `
    + `(${(r.carouselFrame.p95 / 8).toFixed(2)}x the 8 ms aim)`);
  console.log(`applying a ${r.gauges}-gauge layout: median ${ms(r.apply.median)}, p95 ${ms(r.apply.p95)} `
    + `(${(r.apply.median / 16).toFixed(2)}x the 16 ms aim)`);
  console.log(`page loop with the panel open: ${r.openRunning ? 'running' : 'stopped'}; closed: ${r.closedRunning ? 'RUNNING' : 'stopped'}`);
  console.log(`reduced motion: the loop stopped after ${ms(r.stoppedAfter)} (aim 1500 ms)`);
} finally {
  await session.close();
}
