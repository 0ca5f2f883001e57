// Stage figures in the real window (run under a display:
// xvfb-run -a -s "-screen 0 1920x1080x24" node tests/e2e/bench-stage.mjs):
// - stage frame time (draw + selection refresh) p50/p95 with 12 gauges on a
//   1080p project while a 1080p clip plays, with none and with all selected;
// - gaugeInkBounds per gauge;
// - one drag step: the pointer handler plus the frame that follows.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FIXTURES, startSession } from './driver.mjs';
import { enterEditor } from './enterEditor.mjs';

const work = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'tl-bench-stage-'));
const clip = join(work, 'hd.mp4');
execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=s=1920x1080:r=30:d=12',
  '-c:v', 'libx264', '-preset', 'veryfast', '-pix_fmt', 'yuv420p', '-g', '30', clip]);
const fit = join(FIXTURES, 'fit/wahoo-elemnt-bolt_ride.fit');

const KINDS = ['speedometer', 'heartRate', 'power', 'cadence', 'altitude', 'distance', 'slope', 'bearing', 'heartRateZones',
  'temperature', 'elevationGain', 'gforce'];

const s = await startSession();
await enterEditor(s);
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
try {
  const setup = await s.run(`
    const { store, gauges, invoke } = window.__tessaloomAutomation;
    const st = store.getState();
    st.resetProject();
    st.setProject({ resolution: { width: 1920, height: 1080 }, videoPath: args[0] });
    const track = await invoke('parse_telemetry', { path: args[1], gate: null });
    store.getState().addSource({ id: 'src_bench', filePath: args[1], track, offsetSec: 0, stretch: 1 });
    const list = args[2].map((kind, i) => {
      const g = gauges.createGauge(kind, 'metric');
      return { ...g, id: 'b' + i, layout: { ...g.layout, x: 0.03 + (i % 4) * 0.24, y: 0.05 + Math.floor(i / 4) * 0.3, z: i } };
    });
    store.getState().setGauges(list, false);
    for (let i = 0; i < 100 && !(store.getState().duration > 5); i++) await new Promise((r) => setTimeout(r, 100));
    return store.getState().duration;`, clip, fit, KINDS);
  if (setup.thrown) throw new Error(setup.thrown);

  const play = async (selectAll) => s.run(`
    const { store } = window.__tessaloomAutomation;
    const st = store.getState();
    store.setState({ selectedIds: args[0] ? st.gauges.map((g) => g.id) : [], selectedId: args[0] ? st.gauges.at(-1).id : null });
    st.setCurrentTime(0);
    await new Promise((r) => setTimeout(r, 500));
    performance.clearMeasures('stage-frame');
    store.getState().setPlaying(true);
    await new Promise((r) => setTimeout(r, 8000));
    store.getState().setPlaying(false);
    return performance.getEntriesByName('stage-frame').map((e) => e.duration);`, selectAll);

  for (const [label, all] of [['no selection', false], ['12 selected', true]]) {
    const r = await play(all);
    if (r.thrown) throw new Error(r.thrown);
    const xs = r.value;
    console.log(`stage frame, 12 gauges, 1080p playing, ${label}: p50 ${pct(xs, 0.5).toFixed(2)} ms, p95 ${pct(xs, 0.95).toFixed(2)} ms over ${xs.length} frames`);
  }

  const ink = await s.run(`
    const { store, stage, render } = window.__tessaloomAutomation;
    const st = store.getState();
    const env = render.makeRenderEnv({ W: 1920, H: 1080, t: 3, unitSystem: 'metric', duration: st.duration, sources: st.sources, editing: true });
    const per = [];
    for (let round = 0; round < 15; round++) {
      const t0 = performance.now();
      for (const g of st.gauges) stage.gaugeInkBounds(g, env);
      per.push((performance.now() - t0) / st.gauges.length);
    }
    return per;`);
  if (ink.thrown) throw new Error(ink.thrown);
  console.log(`gaugeInkBounds per gauge at 1920×1080: median ${pct(ink.value, 0.5).toFixed(2)} ms (p95 ${pct(ink.value, 0.95).toFixed(2)} ms)`);

  const dragStep = await s.run(`
    const { store } = window.__tessaloomAutomation;
    store.getState().select('b0');
    await new Promise((r) => setTimeout(r, 300));
    const stageEl = document.querySelector('.stage');
    const o = document.querySelector('.stage-outline').getBoundingClientRect();
    const x0 = o.left + o.width / 2;
    const y0 = o.top + o.height / 2;
    const fire = (type, x, y) => stageEl.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: x, clientY: y, pointerId: 7, button: 0, buttons: 1, isPrimary: true }));
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    fire('pointerdown', x0, y0);
    const handler = [];
    const frameMs = [];
    for (let i = 1; i <= 60; i++) {
      performance.clearMeasures('stage-frame');
      const t0 = performance.now();
      fire('pointermove', x0 + i * 3, y0 + i);
      handler.push(performance.now() - t0);
      await frame();
      await frame();
      const m = performance.getEntriesByName('stage-frame');
      if (m.length) frameMs.push(m[0].duration);
    }
    fire('pointerup', x0 + 180, y0 + 60);
    return { handler, frameMs };`);
  if (dragStep.thrown) throw new Error(dragStep.thrown);
  const { handler, frameMs } = dragStep.value;
  console.log(`drag step: pointer handler median ${pct(handler, 0.5).toFixed(2)} ms, following frame median ${pct(frameMs, 0.5).toFixed(2)} ms, sum ${(pct(handler, 0.5) + pct(frameMs, 0.5)).toFixed(2)} ms (a 60 Hz frame is 16.7 ms)`);
} finally {
  await s.close();
  rmSync(work, { recursive: true, force: true });
}
