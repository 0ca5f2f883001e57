// The animation timeline in the real window with 40 gauges x 50 clips on a
// 3-hour video: one scroll step (a step that rebuilds the drawn window), one
// zoom step, "Apply to all" of an intro on the 2,000 clips, and the frame
// intervals of playback with auto-scroll. Work is timed from the change to
// the committed, laid-out DOM (yielding through a message channel, which
// the 4-ms timer clamp does not slow).
// Run under a display: xvfb-run -a node tests/e2e/timeline-bench.mjs
import { startSession } from './driver.mjs';
import { enterEditor } from './enterEditor.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 21);

const session = await startSession();
await enterEditor(session);
try {
  await session.setTimeouts({ script: 600_000 });
  for (let i = 0; i < 200 && !(await session.execute('return !!window.__tessaloomAutomation?.gauges;')); i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
  const result = await session.run(`
    const A = window.__tessaloomAutomation;
    const store = A.store;
    const rounds = args[0];
    const DURATION = 3 * 3600;
    const gauges = Array.from({ length: 40 }, (_, g) => {
      const gauge = { ...A.gauges.createGauge('speedometer', 'metric', {}), title: 'Gauge ' + (g + 1) };
      const clips = Array.from({ length: 50 }, (_, c) => {
        const start = c * (DURATION / 50) + g;
        return { id: 'c' + g + '_' + c, start, end: start + 120, channels: {} };
      });
      return { ...gauge, timeline: { enabled: true, clips } };
    });
    store.getState().resetProject();
    store.setState({ gauges, duration: DURATION, currentTime: 0 });
    store.getState().setActivePanel('timeline');
    const yieldTask = () => new Promise((r) => { const ch = new MessageChannel(); ch.port1.onmessage = () => r(); ch.port2.postMessage(0); });
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const settle = async (changed) => {
      for (let i = 0; i < 2000 && !changed(); i++) await yieldTask();
      document.body.offsetHeight;
    };
    for (let i = 0; i < 100 && !document.querySelector('.tl-block'); i++) await frame();
    const scroller = document.querySelector('.tl-scroll');
    const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
    // Zoom in far, so the content is millions of pixels wide.
    const zoomIn = document.querySelector('button[aria-label="Zoom in"]');
    const slider = () => document.querySelector('.tl-zoom-slider').value;
    const zoomTimes = [];
    // Twelve steps of 1.5x stay below the maximum zoom of this extent.
    for (let i = 0; i < 12; i++) {
      const before = slider();
      const t0 = performance.now();
      zoomIn.click();
      await settle(() => slider() !== before);
      zoomTimes.push(performance.now() - t0);
      await frame();
    }
    scroller.scrollLeft = document.querySelector('.tl-content').offsetWidth / 2;
    scroller.dispatchEvent(new Event('scroll'));
    for (let i = 0; i < 5; i++) await frame();
    const firstLabel = () => document.querySelector('.tl-tick-label')?.textContent;
    const scrollTimes = [];
    for (let i = 0; i < rounds; i++) {
      const before = firstLabel();
      const t0 = performance.now();
      scroller.scrollLeft += scroller.clientWidth * 0.6;
      scroller.dispatchEvent(new Event('scroll'));
      await settle(() => firstLabel() !== before);
      scrollTimes.push(performance.now() - t0);
      await frame();
    }
    const blocks = document.querySelectorAll('.tl-block').length;
    const content = document.querySelector('.tl-content').offsetWidth;
    // Playback with the playhead driven per frame and auto-scroll following it.
    const intervals = [];
    store.getState().setPlaying(true);
    let last = performance.now();
    let t = store.getState().currentTime;
    for (let i = 0; i < 300; i++) {
      t += 1 / 30;
      store.getState().setCurrentTime(t);
      await frame();
      const now = performance.now();
      intervals.push(now - last);
      last = now;
    }
    store.getState().setPlaying(false);
    const dropped = intervals.slice(1).filter((x) => x > 1.5 * (1000 / 60)).length;
    // Apply to all: one undo step over 2,000 clips, through the panel's button.
    const applyTimes = [];
    for (let i = 0; i < 5; i++) {
      const before = store.getState().gauges;
      const t0 = performance.now();
      document.querySelector('button[aria-label="Apply intro to all clips"]').click();
      await settle(() => store.getState().gauges !== before);
      applyTimes.push(performance.now() - t0);
      store.getState().undo();
      await frame();
    }
    return { zoomAll: zoomTimes.map((x) => +x.toFixed(1)), scrollAll: scrollTimes.map((x) => +x.toFixed(1)), zoom: median(zoomTimes), scroll: median(scrollTimes), apply: median(applyTimes), blocks, content, dropped,
      frames: intervals.length - 1, frameMedian: median(intervals.slice(1)) };`, ROUNDS);
  if (result.thrown) throw new Error(result.thrown);
  const r = result.value;
  console.log(`timeline, 40 gauges x 50 clips, 3 h, ${r.content} px content, ${r.blocks} blocks drawn:`);
  console.log(`  zoom step ${r.zoom.toFixed(1)} ms (median of 12), scroll step ${r.scroll.toFixed(1)} ms (median of ${ROUNDS}; aim 8 ms: ${(r.zoom / 8).toFixed(2)}x, ${(r.scroll / 8).toFixed(2)}x)`);
  console.log(`  playback with auto-scroll: ${r.dropped} of ${r.frames} frames over 25 ms, median interval ${r.frameMedian.toFixed(1)} ms`);
  console.log(`  zoom steps ${r.zoomAll.join(' ')}; scroll steps ${r.scrollAll.join(' ')}`);
  console.log(`  intro applied to 2,000 clips: ${r.apply.toFixed(1)} ms (median of 5)`);
} finally {
  await session.close();
}
