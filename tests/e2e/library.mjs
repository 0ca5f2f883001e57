// The gauges panel in the real window: live previews, adding a gauge,
// applying a look, importing a pack through the native file dialog, and a
// saved layout found again after a restart.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ROOT, startSession } from './driver.mjs';
import { enterEditor } from './enterEditor.mjs';
import { answerFileDialog } from './editor.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const state = (s, expr) => s.execute(`const st = window.__tessaloomAutomation.store.getState(); return (${expr});`);

async function until(s, expr, what, tries = 150) {
  for (let i = 0; i < tries; i++) {
    const value = await s.execute(`const st = window.__tessaloomAutomation.store.getState(); return (${expr});`);
    if (value) return value;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const click = (s, selector) => s.execute(`const el = document.querySelector(arguments[0]);
  if (!el) throw new Error('no element ' + arguments[0]); el.click(); return true;`, selector);

async function shot(s, name) {
  const dir = join(ROOT, 'build/e2e');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, name), Buffer.from(await s.screenshot(), 'base64'));
}

async function openLibrary(s) {
  await s.execute(`window.__tessaloomAutomation.store.getState().setActivePanel('gauges'); return true;`);
  await until(s, `document.querySelectorAll('.gauge-card canvas').length > 10 && st.profiles.length >= 14`, 'the gauge cards');
}

// How many preview canvases in view hold drawn pixels.
const drawnPreviews = (s) => s.execute(`
  let drawn = 0;
  for (const c of document.querySelectorAll('.gauge-card canvas')) {
    const r = c.getBoundingClientRect();
    if (r.bottom < 0 || r.top > innerHeight || c.width < 2) continue;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) { drawn++; break; }
  }
  return drawn;`);

const packFile = (dir) => {
  const gauge = (title, z) => ({
    kind: 'speedometer', title, showTitle: true, visible: true, variant: 'mini',
    layout: { x: 0.1, y: 0.1, w: 0.16, h: 0.12, z, locked: false }, value: { field: 'speed', unit: 'kmh', decimals: 0 },
  });
  const path = join(dir, 'three speeds.json');
  writeFileSync(path, JSON.stringify({ schemaVersion: 1, kind: 'gaugePack', meta: { name: 'Three' },
    gauges: [gauge('a', 2), gauge('b', 0), gauge('c', 1)] }));
  return path;
};

export const libraryTests = [{
  name: 'library: live previews, add, apply a look, import a pack, save a layout and find it after a restart',
  body: async () => {
    const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-library-'));
    try {
      const first = await startSession({ home });
      await enterEditor(first);
      let saved;
      try {
        await openLibrary(first);
        // The first frames wait for the fonts; on a loaded machine that takes a while.
        let drawn = 0;
        for (let i = 0; i < 150 && drawn < 4; i++, await sleep(100)) drawn = await drawnPreviews(first);
        check(drawn >= 4, `only ${drawn} previews in view are drawn`);
        const looksBox = await first.execute(`const track = document.querySelector('.looks-track');
          const card = track.querySelector('.look-card[aria-current="true"]');
          const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
          return { track: box(track), card: card ? box(card) : null };`);
        const [tl, tt, tr, tb] = looksBox.track;
        const [cl, ct, cr, cb] = looksBox.card ?? [0, 0, 0, 0];
        check(cr - cl > 50 && cb - ct > 30 && cl >= tl && cr <= tr && ct >= tt && cb <= tb,
          `the centred look card is collapsed or outside its track: ${JSON.stringify(looksBox)}`);
        await shot(first, 'library-panel.png');

        await click(first, '.gauge-card[aria-label="Clock"]');
        await until(first, `st.gauges.length === 1 && st.gauges[0].kind === 'timeDate'`, 'the added clock');

        const look = await first.execute(`return document.querySelector('.looks-name').textContent;`);
        check(look === 'Broadcast', `the carousel starts at ${look}`);
        await click(first, '.looks-caption .tl-btn.is-primary');
        await until(first, `st.activeProfileId === 'builtin.look.broadcast' && st.gauges.length === 11`, 'the Broadcast look');
        await sleep(600);
        await shot(first, 'library-broadcast.png');

        const pack = packFile(home);
        await click(first, 'button[aria-label="Import gauge, pack or layout (.json)"]');
        await answerFileDialog('Open', pack);
        await until(first, `st.gauges.length === 14`, 'the imported pack');
        const stacked = await state(first, `st.gauges.slice(11).map((g) => [g.title, g.layout.z]).concat([st.selectedId === st.gauges[13].id])`);
        check(JSON.stringify(stacked) === JSON.stringify([['b', 11], ['c', 12], ['a', 13], true]), `pack stacking ${JSON.stringify(stacked)}`);

        await click(first, '.profiles-panel .button-row .tl-btn');
        await until(first, `document.activeElement && document.activeElement.getAttribute('aria-label') === 'New layout name'`, 'the name field');
        await first.keys([...'Podium'].flatMap((c) => [{ type: 'keyDown', value: c }, { type: 'keyUp', value: c }])
          .concat([{ type: 'keyDown', value: '\uE007' }, { type: 'keyUp', value: '\uE007' }]));
        saved = await until(first, `st.profiles.find((p) => p.name === 'Podium' && p.id === st.activeProfileId)?.id`, 'the saved layout');
        const folder = join(home, 'data', 'com.bramo.tessaloom', 'profiles');
        check(existsSync(folder) && readdirSync(folder).some((f) => f.endsWith('.json')), `no layout file in ${folder}`);
      } finally {
        await first.close();
      }

      const second = await startSession({ home });
      await enterEditor(second);
      try {
        await openLibrary(second);
        await until(second, `st.profiles.some((p) => p.id === ${JSON.stringify(saved)})`, 'the saved layout after the restart');
        await second.execute(`const select = document.querySelector('select[aria-label="My layouts"]');
          const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
          setter.call(select, arguments[0]);
          select.dispatchEvent(new Event('change', { bubbles: true }));
          return true;`, saved);
        await until(second, `st.activeProfileId === ${JSON.stringify(saved)} && st.gauges.length === 14`, 'the layout applied after the restart');
        await shot(second, 'library-restarted.png');
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    }
  },
}];
