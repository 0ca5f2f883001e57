// End-to-end tests of the editor in the real window: video over the loopback
// media server, native dialogs answered with xdotool, keys, save and open,
// and the quit question.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { FIXTURES, ROOT } from './driver.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function ffmpeg(args) {
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args]);
}

// Clips made at test time: luma 16 + 4 × frame index at 25 fps; audio only;
// Dirac (VC-2) in MOV, which ffmpeg probes and the web view cannot decode.
export function makeClips(dir) {
  mkdirSync(dir, { recursive: true });
  const clips = {
    coded: join(dir, 'coded #1 ü.MP4'),
    audio: join(dir, 'voice.mp4'),
    dirac: join(dir, 'dirac.mov'),
  };
  ffmpeg(['-f', 'lavfi', '-i', 'color=black:s=320x240:r=25:d=2', '-vf', "geq=lum='16+N*4':cb=128:cr=128",
    '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-g', '1', '-bf', '0', clips.coded]);
  ffmpeg(['-f', 'lavfi', '-i', 'sine=frequency=440:duration=2', '-c:a', 'aac', clips.audio]);
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc=s=320x240:r=10:d=1', '-c:v', 'vc2', '-strict', '-1', clips.dirac]);
  return clips;
}

function windows(name) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', name]).toString().trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

async function waitWindow(name, not = []) {
  for (let i = 0; i < 100; i++) {
    const found = windows(name).filter((id) => !not.includes(id));
    if (found.length) return found[found.length - 1];
    await sleep(100);
  }
  throw new Error(`no window named ${name}`);
}

// A native file chooser: focus it, type the path into its location field.
export async function answerFileDialog(title, path) {
  const id = await waitWindow(`^${title}$`);
  await sleep(300);
  execFileSync('xdotool', ['windowfocus', '--sync', id]);
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+l']);
  await sleep(200);
  // A save dialog opens with its suggested name's stem selected: the whole
  // name is replaced, or the typed path would keep the suggested extension.
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
  await sleep(100);
  // xdotool types a letter outside the keymap by remapping a key for a moment,
  // and on a loaded machine the dialog can read the key after the mapping is
  // gone and drop the letter. Such letters go in as GTK's Unicode entry
  // instead (Ctrl+Shift+U, the code point, space), all keys on the keymap.
  for (const run of path.match(/[\x20-\x7e]+|[^\x20-\x7e]/gu) ?? []) {
    if (/^[\x20-\x7e]/.test(run)) {
      execFileSync('xdotool', ['type', '--delay', '5', run]);
      continue;
    }
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+shift+u']);
    execFileSync('xdotool', ['type', '--delay', '20', run.codePointAt(0).toString(16)]);
    execFileSync('xdotool', ['key', 'space']);
    await sleep(100);
  }
  await sleep(200);
  execFileSync('xdotool', ['key', 'Return']);
  await sleep(400);
}

// A Yes/No question of the shell (its title is the product name, as the main
// window's): answer the newest one.
export async function answerQuestion(mainId, yes) {
  const id = await waitWindow('^Tessaloom$', [mainId]);
  await sleep(300);
  execFileSync('xdotool', ['windowfocus', '--sync', id]);
  execFileSync('xdotool', ['key', '--clearmodifiers', yes ? 'alt+y' : 'alt+n']);
  await sleep(300);
}

const state = (s, expr) => s.execute(`const st = window.__tessaloomAutomation.store.getState(); return (${expr});`);

async function until(s, expr, what, tries = 150) {
  for (let i = 0; i < tries; i++) {
    const value = await state(s, expr);
    if (value) return value;
    await sleep(100);
  }
  const seen = await state(s, `JSON.stringify({ videoPath: st.project.videoPath ?? null, meta: st.videoMeta, error: st.videoError,
    scan: st.gpmfScan, importing: st.importing, importError: st.importError, sources: st.sources.length, time: st.currentTime })`);
  try {
    execFileSync('import', ['-window', 'root', join(ROOT, 'build/e2e/timed-out.png')]);
  } catch {
    // the picture only helps to see why
  }
  throw new Error(`timed out waiting for ${what}; state ${seen}`);
}

// The page may still be rendering the screen a reset asked for: look for a while.
async function click(s, selector) {
  for (let i = 0; i < 100; i++) {
    const hit = await s.execute(`const el = document.querySelector(arguments[0]); if (!el) return false; el.click(); return true;`, selector);
    if (hit) return;
    await sleep(100);
  }
  throw new Error(`no element ${selector}`);
}

async function untilText(s, selector, text) {
  let seen = '';
  for (let i = 0; i < 100; i++) {
    seen = await s.execute(`return document.querySelector(arguments[0])?.textContent ?? '';`, selector);
    if (seen.includes(text)) break;
    await sleep(100);
  }
  return seen;
}

// The editor's tests start in the editor, with no projects folder so that a
// first save asks where to go.
const reset = (s) => s.execute(`const A = window.__tessaloomAutomation; A.projects.useProjectsHome.setState({ onboarded: true, screen: 'editor', dir: null });
  A.store.getState().resetProject(); return true;`);

export function editorTests(test, { check, same, shotDir }) {
  let clips;
  let mainId;

  test('editor: a clip plays from the loopback media server and a frame reads back', async (s) => {
    clips = makeClips(join(s.home, 'clips'));
    [mainId] = windows('^Tessaloom$');
    await reset(s);
    await click(s, '.data-section[aria-label="Video"] .tl-btn');
    await answerFileDialog('Open', clips.coded);
    await until(s, `st.videoMeta && st.videoMeta.width === 320 && st.duration > 1.9`, 'the video metadata');
    const src = await s.execute(`return document.querySelector('video[data-stage-video]').currentSrc;`);
    check(/^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\//.test(src), `video source not on the media server: ${src}`);
    await until(s, `st.videoMeta && st.videoMeta.fps === 25`, 'the probed frame rate');
    await click(s, '.mismatch .is-accent');
    same(await state(s, '[st.project.resolution.width, st.project.resolution.height, st.project.fps]'), [320, 240, 25], 'matched format');
    // Frame steps by key: twelve "." presses land on frame 12.
    await s.execute('document.activeElement && document.activeElement.blur(); return true;');
    await s.keys(Array.from({ length: 12 }, () => [{ type: 'keyDown', value: '.' }, { type: 'keyUp', value: '.' }]).flat());
    same(await state(s, 'Math.round(st.currentTime * 25)'), 12, 'frame after twelve steps');
    const grey = await s.run(`
      const video = document.querySelector('video[data-stage-video]');
      for (let i = 0; i < 300 && (video.seeking || video.readyState < 2 || Math.abs(video.currentTime - 0.48) > 0.02); i++)
        await new Promise((r) => setTimeout(r, 50));
      // On a loaded machine the decoded frame can reach the element a moment
      // after the seek ends (black until then): read until it is there.
      const canvas = document.createElement('canvas');
      canvas.width = 32; canvas.height = 24;
      const ctx = canvas.getContext('2d');
      let value = 0;
      for (let i = 0; i < 40; i++) {
        await new Promise((r) => setTimeout(r, 250));
        ctx.drawImage(video, 0, 0, 32, 24);
        value = ctx.getImageData(16, 12, 1, 1).data[0];
        if (value > 0) break;
      }
      return value;`);
    // Luma 64 in limited range is (64 − 16) × 255 / 219 ≈ 56 in full range.
    check(!grey.thrown && Math.abs(grey.value - 56) <= 6, `frame 12 should be grey 56, read ${JSON.stringify(grey)}`);
    // Space plays; the store time then follows the video.
    await s.keys([{ type: 'keyDown', value: ' ' }, { type: 'keyUp', value: ' ' }]);
    await until(s, 'st.playing === false && st.currentTime > 1.9', 'playback to the end');
    await s.execute(`return true;`);
    await sleep(800);
    execFileSync('import', ['-window', 'root', join(shotDir, 'editor-video.png')]);
  });

  test('editor: the media server refuses other tokens, other files and foreign origins', async (s) => {
    const answer = await s.run(`
      const { convertMediaSrc } = window.__tessaloomAutomation;
      const good = convertMediaSrc(args[0]);
      const bad = good.replace(/\\/[0-9a-f]{32}\\//, '/' + '0'.repeat(32) + '/');
      const r = async (url, init) => (await fetch(url, init)).status;
      return {
        ranged: await r(good, { headers: { Range: 'bytes=0-9' } }),
        head: await r(good, { method: 'HEAD' }),
        wrongToken: await r(bad),
        notMedia: await r(convertMediaSrc('/etc/passwd')),
        post: await r(good, { method: 'POST' }),
      };`, clips.coded);
    same(answer.value, { ranged: 206, head: 200, wrongToken: 404, notMedia: 404, post: 405 }, 'answers');
    const port = (await s.execute('return window.__TESSALOOM_NATIVE__.media;')).match(/:(\d+)\//)[1];
    const listening = execFileSync('ss', ['-ltnH', `sport = :${port}`]).toString();
    check(listening.includes(`127.0.0.1:${port}`) && !listening.includes(`0.0.0.0:${port}`), `not loopback only: ${listening}`);
  });

  test('editor: audio-only and undecodable clips are dropped with their reasons', async (s) => {
    for (const [path, reason] of [
      [clips.audio, 'No video track in this file.'],
      [clips.dirac, 'Unsupported codec or container (e.g. MKV or HEVC). The overlay still works and exports without it.'],
    ]) {
      await reset(s);
      await click(s, '.data-section[aria-label="Video"] .tl-btn');
      await answerFileDialog('Open', path);
      const error = await until(s, 'st.videoError', `the error of ${path}`);
      same(error.reason, reason, `reason for ${path}`);
      same(await state(s, 'st.project.videoPath ?? null'), null, 'video path dropped');
    }
    await state(s, 'st.setVideoError(null) || true');
  });

  test('editor: karma.mp4 with a FIT file, saved, changed, reopened exactly, and the quit question', async (s) => {
    await reset(s);
    await click(s, '.data-section[aria-label="Video"] .tl-btn');
    await answerFileDialog('Open', join(FIXTURES, 'gopro/karma.mp4'));
    await until(s, 'st.videoMeta && st.gpmfScan === null && !st.importing', 'karma.mp4');
    await click(s, '[aria-label="Add activity data"]');
    await answerFileDialog('Open', join(FIXTURES, 'fit/wahoo-elemnt-bolt_ride.fit'));
    await until(s, 'st.sources.some((x) => x.filePath.endsWith(".fit"))', 'the FIT source');
    await state(s, `st.updateSource(st.sources.at(-1).id, { offsetSec: -12.5 }, 'sync:test') || true`);
    await state(s, `st.setProject({ inPoint: 1, outPoint: 2 }) || true`);
    await sleep(800);
    execFileSync('import', ['-window', 'root', join(shotDir, 'editor-karma-fit.png')]);
    const before = await state(s, 'JSON.stringify({ p: st.project, s: st.sources.map((x) => [x.id, x.filePath, x.offsetSec, x.stretch]), d: st.duration })');
    const target = join(s.home, 'projects', 'karma ride.overlay.json');
    mkdirSync(join(s.home, 'projects'), { recursive: true });
    await s.keys([{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 's' }, { type: 'keyUp', value: 's' }, { type: 'keyUp', value: '\uE009' }]);
    await answerFileDialog('Save', target);
    await until(s, '!st.dirty && st.projectPath', 'the save');
    check(existsSync(target), `no project file at ${target}`);
    const file = JSON.parse(readFileSync(target, 'utf8'));
    // karma.mp4's own GPS source comes first; it has no distance and no guessable activity, so no meta.
    same(Object.keys(file), ['schemaVersion', 'project', 'gauges', 'sources', 'activeProfileId', 'duration'], 'file members');
    same(file.sources.at(-1).offsetSec, -12.5, 'saved offset');

    // A refused file leaves the open project alone.
    const bad = join(s.home, 'projects', 'newer.overlay.json');
    writeFileSync(bad, JSON.stringify({ schemaVersion: 2, gauges: [], sources: [], project: {} }));
    const gen = await state(s, 'st.projectGen');
    await s.keys([{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 'o' }, { type: 'keyUp', value: 'o' }, { type: 'keyUp', value: '\uE009' }]);
    await answerFileDialog('Open', bad);
    const message = await untilText(s, '.topbar-message', "Couldn't open the project");
    check(message.includes("Couldn't open the project"), `no refusal message: ${message}`);
    same(await state(s, 'st.projectGen'), gen, 'generation after a refused file');

    await state(s, `st.setProject({ name: 'Changed' }) || true`);
    await s.keys([{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 'o' }, { type: 'keyUp', value: 'o' }, { type: 'keyUp', value: '\uE009' }]);
    await answerQuestion(mainId, true);
    await answerFileDialog('Open', target);
    await until(s, `!st.dirty && st.project.name !== 'Changed' && st.sources.length > 0 && !st.sources.some((x) => x.missing)`, 'the reopened project');
    const after = await state(s, 'JSON.stringify({ p: st.project, s: st.sources.map((x) => [x.id, x.filePath, x.offsetSec, x.stretch]), d: st.duration })');
    same(JSON.parse(after), JSON.parse(before), 'reopened state');

    await state(s, `st.setProject({ name: 'Dirty again' }) || true`);
    const { invoke } = { invoke: (cmd) => s.run(`return await window.__tessaloomAutomation.invoke(args[0]);`, cmd) };
    void invoke('plugin:window|close');
    await answerQuestion(mainId, false);
    same(await s.title(), 'Tessaloom', 'window kept after No');
    same(await state(s, 'st.project.name'), 'Dirty again', 'edits kept after No');
    await state(s, 'st.markSaved() || true');
  });
}
