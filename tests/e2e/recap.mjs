// The season recap in the real window: three FIT files and an unreadable one
// loaded through the native dialog, a 750-frame portrait MP4 through the
// compression workers and real ffmpeg, then a cancelled export that still
// leaves a shorter playable file. Outputs are checked with ffprobe.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { FIXTURES } from './driver.mjs';
import { answerFileDialog } from './editor.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function streamOf(file) {
  const out = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_packets', '-select_streams', 'v:0', '-show_entries',
    'stream=codec_name,width,height,nb_read_packets:format=duration', '-of', 'json', file]).toString());
  return { ...out.streams[0], duration: Number(out.format.duration) };
}

// RGB of the top-left pixel of frame n.
function corner(file, n) {
  return [...execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-vf', `select=eq(n\\,${n}),crop=2:2:0:0`, '-frames:v', '1',
    '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'])].slice(0, 3);
}

const dialogText = (s) => s.execute(`return document.querySelector('[aria-label="Season recap"]')?.innerText ?? '';`);
const press = (s, text) => s.execute(`const b = [...document.querySelectorAll('[aria-label="Season recap"] button')]
  .find((x) => x.textContent.trim() === arguments[0]); if (!b) throw new Error('no button ' + arguments[0]); b.click(); return true;`, text);

async function waitFor(s, script, what, tries) {
  for (let i = 0; i < tries; i++) {
    const value = await s.execute(script);
    if (value) return value;
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what}: ${await dialogText(s)}`);
}

export function recapTests(test, { check, same, shotDir }) {
  test('season recap: FIT files in, a 750-frame portrait MP4 out, and a cancel that keeps a shorter file', async (s) => {
    const rides = ['wahoo-elemnt-bolt_ride.fit', 'garmin-fenix-5-bike.fit', 'coros-dura_mtb_20251118.fit'].map((f) => join(FIXTURES, 'fit', f));
    const broken = join(FIXTURES, 'gpx', 'route.gpx');
    check(rides.every(existsSync), 'fixtures missing');
    await s.execute(`window.__tessaloomAutomation.projects.useProjectsHome.setState({ onboarded: true, screen: 'editor', dir: null }); return true;`);
    await waitFor(s, `const b = document.querySelector('button[title="Season recap video…"]'); if (b) b.click(); return !!b;`, 'the Recap button', 100);
    await waitFor(s, `return !!document.querySelector('[aria-label="Season recap"]');`, 'the dialog', 50);
    for (const [i, path] of [...rides, broken].entries()) {
      await press(s, i === 0 ? 'Choose activity files…' : 'Add more activities…');
      await answerFileDialog('Open', path);
      const shown = i < rides.length ? `${i + 1} loaded` : '1 unreadable';
      await waitFor(s, `const t = document.querySelector('[aria-label="Season recap"]').innerText;
        return !/Reading /.test(t) && t.includes(${JSON.stringify(shown)});`, `reading ${path}`, 300);
    }
    // The fixtures were recorded over several years; widen the dates to hold them all.
    await s.execute(`const [from, to] = document.querySelectorAll('[aria-label="Season recap"] input[type="date"]');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      set.call(to, '2030-12-31'); to.dispatchEvent(new Event('input', { bubbles: true }));
      set.call(from, '2010-01-01'); from.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
    const hint = await dialogText(s);
    check(hint.includes('3 loaded, 1 unreadable.'), `hint: ${hint}`);
    await sleep(500);
    execFileSync('import', ['-window', 'root', join(shotDir, 'recap-dialog.png')]);

    const out = join(s.home, 'recaps', 'season recap.mp4');
    mkdirSync(join(s.home, 'recaps'), { recursive: true });
    await press(s, 'Export MP4');
    await answerFileDialog('Save', out);
    await waitFor(s, `return /Saved |Export failed/.test(document.querySelector('.recap-status')?.textContent ?? '');`, 'the export', 3000);
    const status = await s.execute(`return document.querySelector('.recap-status').textContent;`);
    same(status, `Saved ${out}`, 'status');
    const full = streamOf(out);
    same([full.codec_name, full.width, full.height, full.nb_read_packets], ['h264', 1080, 1920, '750'], 'full recap');
    check(Math.abs(full.duration - 25) < 0.1, `duration ${full.duration}`);
    const top = corner(out, 0);
    check(Math.abs(top[0] - 0x1c) < 10 && Math.abs(top[2] - 0x0c) < 10, `frame 0 top colour ${top}`);

    const short = join(s.home, 'recaps', 'cancelled.mp4');
    await press(s, 'Export MP4');
    await answerFileDialog('Save', short);
    // The first export's count stays in the store until the next one starts.
    await waitFor(s, `const e = window.__tessaloomAutomation.store.getState().exporting; return e.active && e.frame >= 200;`, '200 frames', 3000);
    await press(s, 'Cancel');
    await waitFor(s, `return /Cancelled|Export failed|Saved/.test(document.querySelector('.recap-status')?.textContent ?? '');`, 'the cancel', 500);
    same(await s.execute(`return document.querySelector('.recap-status').textContent;`), 'Cancelled — a shorter file was saved.', 'cancel status');
    const cut = streamOf(short);
    const frames = Number(cut.nb_read_packets);
    check(frames >= 200 && frames < 750 && frames % 8 === 0, `cancelled recap has ${frames} frames`);
    check(Math.abs(cut.duration - frames / 30) < 0.1, `cancelled duration ${cut.duration}`);
    same(await s.execute(`return window.__tessaloomAutomation.store.getState().exporting.active;`), false, 'export ended');
    await s.execute(`document.querySelector('[aria-label="Season recap"] [aria-label="Close"]').click(); return true;`);
  });
}
