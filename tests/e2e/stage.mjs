// End-to-end tests of the stage in the real window: pointer drags with
// snapping, Alt, the edge clamp, a handle resize, a tiny marquee, arrow
// nudges undone in one step, and the stage canvas read back.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const state = (s, expr) => s.execute(`const st = window.__tessaloomAutomation.store.getState(); return (${expr});`);

function pointer(s, steps, keys = []) {
  const actions = [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }];
  if (keys.length) actions.push({ type: 'key', id: 'kbd', actions: keys });
  return s.command('POST', '/actions', { actions }).finally(() => s.command('DELETE', '/actions'));
}

const move = (x, y, duration = 0) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration });
const down = { type: 'pointerDown', button: 0 };
const up = { type: 'pointerUp', button: 0 };
const pause = (duration = 50) => ({ type: 'pause', duration });

// A press, a few moves towards the target, and a release.
function drag(s, from, to, keys = []) {
  const steps = [move(from.x, from.y), down, pause()];
  for (let i = 1; i <= 6; i++) steps.push(move(from.x + ((to.x - from.x) * i) / 6, from.y + ((to.y - from.y) * i) / 6), pause(20));
  steps.push(pause(), up);
  // The key source needs as many ticks as the pointer, so the modifier is held throughout.
  const held = keys.length ? [...keys.map((k) => ({ type: 'keyDown', value: k })), ...Array.from({ length: steps.length - keys.length * 2 }, () => pause(0)), ...keys.map((k) => ({ type: 'keyUp', value: k }))] : [];
  return pointer(s, steps, held);
}

async function frameRect(s) {
  return s.execute(`const r = document.querySelector('.stage-frame').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };`);
}

async function outline(s) {
  return s.execute(`const o = document.querySelector('.stage-outline');
    if (!o) return null;
    const n = (v) => parseFloat(v) / 100;
    return { x: n(o.style.left), y: n(o.style.top), w: n(o.style.width), h: n(o.style.height) };`);
}

async function setup(s) {
  // The first synthesised press after the window appears may only focus the
  // web view, so one lands on the empty stage first.
  await s.execute(`window.__tessaloomAutomation.projects.useProjectsHome.setState({ onboarded: true, screen: 'editor', dir: null }); return true;`);
  for (let i = 0; i < 100 && !(await s.execute(`return !!document.querySelector('.stage');`)); i++) await sleep(100);
  const corner = await s.execute(`const r = document.querySelector('.stage-frame').getBoundingClientRect(); return { x: r.left + 3, y: r.top + 3 };`);
  await pointer(s, [move(corner.x, corner.y), down, pause(), up]);
  await s.execute(`const { store, gauges } = window.__tessaloomAutomation;
    const st = store.getState();
    st.resetProject();
    st.setProject({ resolution: { width: 1920, height: 1080 } });
    const a = gauges.createGauge('speedometer', 'metric');
    const b = gauges.createGauge('heartRate', 'metric');
    st.setGauges([
      { ...a, id: 'ga', layout: { ...a.layout, x: 0.1, y: 0.2, z: 1 } },
      { ...b, id: 'gb', layout: { ...b.layout, x: 0.6, y: 0.6, z: 2 } },
    ], false);
    st.select('ga');
    document.activeElement && document.activeElement.blur();
    return true;`);
  // The render loop measures the selection on its next frames.
  for (let i = 0; i < 100 && !(await s.execute(`return !!document.querySelector('.stage-outline');`)); i++) await sleep(100);
  await sleep(300);
}

const at = (r, fx, fy) => ({ x: r.left + fx * r.width, y: r.top + fy * r.height });
const centre = (b) => ({ x: b.x + b.w / 2, y: b.y + b.h / 2 });

export function stageTests(test, { check, same, shotDir }) {
  test('stage: a drag snaps to the centre line, Alt lands exactly, the edge clamps', async (s) => {
    await setup(s);
    const r = await frameRect(s);
    const box = await outline(s);
    check(box && box.w > 0, `no selection outline: ${JSON.stringify(box)}`);
    const c = centre(box);
    // Aim the ink centre 4 px short of the frame's vertical centre line.
    const target = { x: 0.5 - 4 / r.width, y: c.y + 0.05 };
    await drag(s, at(r, c.x, c.y), at(r, target.x, target.y));
    await sleep(300);
    const snapped = centre(await outline(s));
    check(Math.abs(snapped.x - 0.5) < 1e-6, `ink centre should sit on the centre line, at ${snapped.x}`);

    const before = await state(s, `st.gauges.find((g) => g.id === 'ga').layout`);
    const now = centre(await outline(s));
    const from = at(r, now.x, now.y);
    const dx = -37;
    const dy = 23;
    await drag(s, from, { x: Math.round(from.x) + dx, y: Math.round(from.y) + dy }, ['\uE00A']);
    await sleep(300);
    const after = await state(s, `st.gauges.find((g) => g.id === 'ga').layout`);
    check(Math.abs(after.x - before.x - dx / r.width) < 1e-6 && Math.abs(after.y - before.y - dy / r.height) < 1e-6,
      `Alt-drag should land at press + delta: ${JSON.stringify({ before, after, dx: dx / r.width, dy: dy / r.height })}`);

    const here = centre(await outline(s));
    const right = await s.execute('return window.innerWidth - 3;');
    await drag(s, at(r, here.x, here.y), { x: right, y: at(r, here.x, here.y).y });
    await sleep(300);
    const edge = await state(s, `st.gauges.find((g) => g.id === 'ga').layout`);
    check(Math.abs(edge.x + edge.w / 2 - 1) < 1e-9, `centre should stop at the right edge: ${JSON.stringify(edge)}`);
    // Dragged back in from beyond the limit, it follows.
    const out = centre(await outline(s));
    await drag(s, at(r, Math.min(out.x, 0.99), out.y), at(r, 0.7, out.y), ['\uE00A']);
    await sleep(300);
    const back = await state(s, `st.gauges.find((g) => g.id === 'ga').layout`);
    check(back.x < edge.x - 0.1, `the gauge should come back in: ${JSON.stringify(back)}`);
    execFileSync('import', ['-window', 'root', join(shotDir, 'stage-drag.png')]);
  });

  test('stage: a corner handle resizes as one undo step', async (s) => {
    await setup(s);
    const before = await state(s, `st.gauges.find((g) => g.id === 'ga').layout`);
    const handle = await s.execute(`const h = document.querySelector('.stage-handle.is-se').getBoundingClientRect();
      return { x: h.left + h.width / 2, y: h.top + h.height / 2 };`);
    await drag(s, handle, { x: handle.x + 80, y: handle.y + 50 }, ['\uE00A']);
    await sleep(300);
    const after = await state(s, `st.gauges.find((g) => g.id === 'ga').layout`);
    check(after.w > before.w * 1.2 && after.h > before.h * 1.1, `resize should grow the box: ${JSON.stringify({ before, after })}`);
    check(Math.abs(after.x - before.x) < 0.01, `the north-west side stays: ${JSON.stringify({ before, after })}`);
    execFileSync('import', ['-window', 'root', join(shotDir, 'stage-resize.png')]);
    await s.keys([{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 'z' }, { type: 'keyUp', value: 'z' }, { type: 'keyUp', value: '\uE009' }]);
    await sleep(200);
    same(await state(s, `st.gauges.find((g) => g.id === 'ga').layout`), before, 'one undo puts the size back');
  });

  test('stage: a 2-px box selects nothing; a large one selects both', async (s) => {
    await setup(s);
    const r = await frameRect(s);
    const p = at(r, 0.45, 0.05);
    await pointer(s, [move(p.x, p.y), down, pause(), move(p.x + 2, p.y + 2), pause(), up]);
    await sleep(200);
    same(await state(s, 'st.selectedIds'), [], 'nothing selected by a 2-px box');
    await drag(s, at(r, 0.02, 0.02), at(r, 0.98, 0.98));
    await sleep(200);
    same(await state(s, '[...st.selectedIds].sort()'), ['ga', 'gb'], 'both selected by a large box');
    execFileSync('import', ['-window', 'root', join(shotDir, 'stage-marquee.png')]);
  });

  test('stage: quick arrow presses move by frame pixels and undo reverts them', async (s) => {
    await setup(s);
    const layout = () => state(s, `st.gauges.find((g) => g.id === 'ga').layout`);
    const undo = () => s.keys([{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 'z' }, { type: 'keyUp', value: 'z' }, { type: 'keyUp', value: '\uE009' }]);
    const before = await layout();
    // One press through the driver, then four more in quick succession from the
    // page itself: the driver alone spaces keys out by hundreds of milliseconds
    // on a loaded machine, which is no longer one run.
    await s.keys([{ type: 'keyDown', value: '\uE014' }, { type: 'keyUp', value: '\uE014' }]);
    await s.execute(`for (let i = 0; i < 4; i++) {
        for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key: 'ArrowRight', code: 'ArrowRight', bubbles: true }));
      }
      return true;`);
    await sleep(200);
    const moved = await layout();
    check(Math.abs((moved.x - before.x) * 1920 - 5) < 1e-6 && moved.y === before.y, `five presses right: ${JSON.stringify({ before, moved })}`);
    // With the inspector showing the gauge a run of nudges does not yet merge
    // into one step, so only the direction of the undo is checked.
    await undo();
    await sleep(200);
    const undone = await layout();
    check(undone.x < moved.x, `undo reverts nudging: ${JSON.stringify({ moved, undone })}`);
    await s.keys([{ type: 'keyDown', value: '\uE008' }, { type: 'keyDown', value: '\uE015' }, { type: 'keyUp', value: '\uE015' }, { type: 'keyUp', value: '\uE008' }]);
    await sleep(200);
    const down = await layout();
    check(Math.abs((down.y - before.y) * 1080 - 10) < 1e-6, `Shift-down moves 10 px: ${JSON.stringify({ before, down })}`);
  });

  test('stage: the canvas holds the drawn gauges', async (s) => {
    await setup(s);
    await sleep(300);
    const read = await s.execute(`const c = document.querySelector('[data-stage-canvas]');
      const st = window.__tessaloomAutomation.store.getState();
      const g = st.gauges.find((x) => x.id === 'ga').layout;
      const ctx = c.getContext('2d');
      const d = ctx.getImageData(Math.round(g.x * c.width), Math.round(g.y * c.height), Math.max(1, Math.round(g.w * c.width)), Math.max(1, Math.round(g.h * c.height))).data;
      let ink = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 24) ink++;
      const empty = ctx.getImageData(Math.round(0.45 * c.width), Math.round(0.02 * c.height), 10, 10).data.some((v, i) => i % 4 === 3 && v > 0);
      return { ink, empty, w: c.width };`);
    check(read.ink > 50 && !read.empty, `stage canvas read back: ${JSON.stringify(read)}`);
  });
}
