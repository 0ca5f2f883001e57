// End-to-end tests of the animation timeline in the real window: WebDriver
// pointer, wheel and key actions on the clip lanes, the presets and the
// curve editor, with undo, and a project saved and read back.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const state = (s, expr) => s.execute(`const st = window.__tessaloomAutomation.store.getState(); return (${expr});`);

async function until(s, expr, what, tries = 100) {
  for (let i = 0; i < tries; i++) {
    const value = await state(s, expr);
    if (value) return value;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const rect = (s, selector) => s.execute(`const el = document.querySelector(arguments[0]);
  if (!el) throw new Error('no element ' + arguments[0]);
  const r = el.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height };`, selector);

const pointer = (s, actions) => s.command('POST', '/actions', {
  actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
});
const move = (x, y, duration = 0) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration });
const down = { type: 'pointerDown', button: 0 };
const up = { type: 'pointerUp', button: 0 };
const press = (s, key, modifier) => s.keys(modifier
  ? [{ type: 'keyDown', value: modifier }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: modifier }]
  : [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]);
const CTRL = '\uE009';
const DELETE = '\uE017';
const ENTER = '\uE007';

// The time under a viewport x on the lanes, and the x of a time.
async function axis(s) {
  return s.execute(`const el = document.querySelector('.tl-content');
    const r = el.getBoundingClientRect(); const w = el.offsetWidth;
    const st = window.__tessaloomAutomation.store.getState();
    const extent = Math.max(st.duration, ...st.gauges.flatMap((g) => g.timeline ? g.timeline.clips.map((c) => c.end) : [0]));
    return { left: r.left, pps: w / extent };`);
}

export function timelineTests(test, { check, same, shotDir }) {
  test('timeline: double-click adds a clip, an edge drag snaps to the playhead, S splits, undo, Delete spares gauges', async (s) => {
    await s.execute(`const A = window.__tessaloomAutomation; const st = A.store.getState();
      st.resetProject();
      const mk = (kind, title) => ({ ...A.gauges.createGauge(kind, 'metric', {}), title });
      A.store.setState({ gauges: [mk('speedometer', 'Speed'), mk('distance', 'Distance')], duration: 20, currentTime: 0 });
      localStorage.setItem('tl.timelineCurves', '1');
      st.setActivePanel('timeline'); return true;`);
    await until(s, `st.gauges.every((g) => g.timeline && g.timeline.clips.length === 1) && !!document.querySelector('.tl-lane')`, 'the lanes');
    same(await state(s, 'st.canUndo'), false, 'filling the timelines is no undo step');
    await s.execute(`const st = window.__tessaloomAutomation.store.getState();
      st.removeClips([st.gauges[1].timeline.clips[0].id]); st.clearHistory(); return true;`);
    await until(s, `!!document.querySelector('.tl-lane.is-empty')`, 'the empty lane');

    const lane = await rect(s, '.tl-lane.is-empty');
    let a = await axis(s);
    const x5 = a.left + 5 * a.pps;
    // On a loaded machine the two presses can arrive further apart than the
    // system's double-click time, so a missed double-click is tried again.
    let added = null;
    for (let attempt = 0; attempt < 3 && !added; attempt++) {
      await pointer(s, [move(x5, lane.y + lane.h / 2), down, up, down, up]);
      added = await until(s, `st.gauges[1].timeline.clips.length === 1 && st.gauges[1].timeline.clips[0]`, 'the added clip', 20).catch(() => null);
    }
    check(added, 'double-click on the empty lane added no clip');
    check(Math.abs(added.start - 5) < 0.2 && Math.abs(added.end - added.start - 2) < 1e-9, `double-click clip: ${JSON.stringify(added)}`);
    check(/^clip_[0-9a-f-]{36}$/.test(added.id), `timeline clip id: ${added.id}`);
    same(await state(s, 'st.selectedClipIds'), [added.id], 'the new clip is selected');

    // The right edge, dragged to just short of the playhead, lands on it.
    await s.execute(`window.__tessaloomAutomation.store.getState().setCurrentTime(9); return true;`);
    a = await axis(s);
    const edge = await rect(s, `[data-clip-id="${added.id}"] [data-edge="right"]`);
    const y = edge.y + edge.h / 2;
    await pointer(s, [move(edge.x + edge.w / 2, y), down, move(edge.x + 40, y, 50), move(a.left + 9 * a.pps - 3, y, 50), up]);
    const dragged = await state(s, `st.gauges[1].timeline.clips[0]`);
    same([+dragged.start.toFixed(6), dragged.end], [+added.start.toFixed(6), 9], 'edge snapped to the playhead');
    await press(s, 'z', CTRL);
    same(await state(s, 'st.gauges[1].timeline.clips[0].end'), added.end, 'the drag is one undo step');
    await s.keys([{ type: 'keyDown', value: CTRL }, { type: 'keyDown', value: '\uE008' }, { type: 'keyDown', value: 'z' },
      { type: 'keyUp', value: 'z' }, { type: 'keyUp', value: '\uE008' }, { type: 'keyUp', value: CTRL }]);

    // S splits the selected clip at the playhead; Ctrl+Z joins it again.
    await s.execute(`document.activeElement && document.activeElement.blur();
      const st = window.__tessaloomAutomation.store.getState(); st.selectClips([st.gauges[0].timeline.clips[0].id]); st.setCurrentTime(12); return true;`);
    await press(s, 's');
    same(await state(s, 'st.gauges[0].timeline.clips.map((c) => [c.start, c.end])'), [[0, 12], [12, 20]], 'split at the playhead');
    await press(s, 'z', CTRL);
    same(await state(s, 'st.gauges[0].timeline.clips.length'), 1, 'split undone');

    // Ctrl+A and Delete act on clips, never on gauges, while the timeline shows.
    await s.execute(`const st = window.__tessaloomAutomation.store.getState(); st.select(st.gauges[0].id); return true;`);
    await press(s, 'a', CTRL);
    same(await state(s, 'st.selectedClipIds.length'), 2, 'Ctrl+A selects every clip');
    await press(s, DELETE);
    same(await state(s, '[st.gauges.length, st.gauges.map((g) => g.timeline.clips.length)]'), [2, [0, 0]], 'Delete removed clips, not gauges');
    await press(s, DELETE);
    same(await state(s, 'st.gauges.length'), 2, 'Delete with nothing selected leaves the gauges');
    await press(s, 'z', CTRL);
    same(await state(s, 'st.gauges.map((g) => g.timeline.clips.length)'), [1, 1], 'clips back');

    // Ctrl + wheel zooms about the pointer. WebDriver's wheel events carry no
    // modifiers here, so real X events are sent with xdotool.
    const scroller = await rect(s, '.tl-scroll');
    const [id] = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Tessaloom$']).toString().trim().split('\n');
    const offset = await s.execute('return [window.screenX, window.screenY, window.outerHeight - window.innerHeight];');
    const win = await s.windowRect();
    execFileSync('xdotool', ['windowfocus', '--sync', id]);
    execFileSync('xdotool', ['mousemove', String(Math.round(win.x + scroller.x + 200)), String(Math.round(win.y + (offset[2] || 0) + scroller.y + 40))]);
    execFileSync('xdotool', ['keydown', 'ctrl', 'click', '4', 'click', '4', 'keyup', 'ctrl']);
    await sleep(300);
    const slider = await s.execute(`return Number(document.querySelector('.tl-zoom-slider').value);`);
    check(slider > 0, `Ctrl + wheel did not zoom: slider ${slider}`);
  });

  test('timeline: a Fade preset labels the block, Enter in a curve adds a key, and the project reads back', async (s) => {
    await s.execute(`const st = window.__tessaloomAutomation.store.getState();
      document.querySelector('.tl-toolbar button[title="Fit whole timeline"]').click();
      st.selectClips([st.gauges[0].timeline.clips[0].id]); return true;`);
    await until(s, `!!document.querySelector('.tl-preset-row [role="radio"][aria-label="Fade: Fade in"]')`, 'the presets');
    const fade = await rect(s, '.tl-preset-row [role="radio"][aria-label="Fade: Fade in"]');
    await pointer(s, [move(fade.x + fade.w / 2, fade.y + fade.h / 2), down, up]);
    const clipId = await state(s, 'st.gauges[0].timeline.clips[0].id');
    await until(s, `document.querySelector('[data-clip-id="${clipId}"] .tl-block-text')?.textContent === 'Fade in'`, 'the block to say "Fade in"');

    await s.execute(`window.__tessaloomAutomation.store.getState().setCurrentTime(0.8); return true;`);
    await s.execute(`document.querySelector('.tl-curves [data-curve-editor]').scrollIntoView({ block: 'nearest' }); return true;`);
    const graph = await rect(s, '.tl-curves [data-curve-editor] svg');
    await pointer(s, [move(graph.x + graph.w * 0.7, graph.y + 6), down, up]);
    same(await s.execute(`return document.activeElement && document.activeElement.hasAttribute('data-curve-editor');`), true, 'the curve has the focus');
    await press(s, ENTER);
    const keys = await state(s, `st.gauges[0].timeline.clips[0].channels.opacity.keys.map((k) => [+k.t.toFixed(3), +k.v.toFixed(3)])`);
    same(keys.map((k) => k[0]), [0, 0.8, 1.5], 'key added at the playhead');
    const mid = keys[1][1];
    check(mid > 0 && mid < 1, `the new key holds the curve's value there: ${mid}`);

    const saved = await s.execute(`const st = window.__tessaloomAutomation.store.getState();
      return JSON.stringify(st.gauges);`);
    const again = await s.execute(`const A = window.__tessaloomAutomation;
      const g = A.gauges.importGaugeLeniently(JSON.parse(arguments[0])[0]);
      return g && g.timeline && g.timeline.clips[0].channels.opacity.keys.length;`, saved);
    same(again, 3, 'keys survive a read back');
    await sleep(300);
    try {
      execFileSync('import', ['-window', 'root', join(shotDir, 'timeline.png')]);
    } catch {
      // the picture is for people
    }
  });
}
