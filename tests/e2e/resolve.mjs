// The Resolve destination end to end: the export panel installs the bridge,
// the installed script runs under luajit inside the fake editor, and sends go
// through the real commands and comms folder; ffprobe checks the layers.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FIXTURES, ROOT, startSession } from './driver.mjs';
import { enterEditor } from './enterEditor.mjs';

const FIT = join(FIXTURES, 'fit', 'hammerhead-karoo2_sram-power_devfields.fit');
const KINDS = ['speedometer', 'heartRate', 'power', 'cadence'];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const SETUP = `
  const { invoke, store, gauges } = window.__tessaloomAutomation;
  const [fit, kinds, outputDir] = args;
  const st = store.getState();
  st.resetProject();
  const track = await invoke('parse_telemetry', { path: fit });
  st.addSource({ id: 'src_e2e', filePath: fit, track, offsetSec: -3000, stretch: 1 });
  st.setGauges(kinds.map((kind, i) => gauges.createGauge(kind, 'metric',
    { variant: 'mini', x: 0.05 + (i % 2) * 0.5, y: 0.1 + Math.floor(i / 2) * 0.45 })));
  st.setProject({ resolution: { width: 640, height: 360 }, fps: 30, inPoint: 10, outPoint: 11 });
  st.setExportSettings({ width: 640, height: 360, fps: 30, outputDir, gpu: false, format: 'mov',
    resolveMode: 'separate', resolvePosition: 'start', resolveMatch: true });
  return store.getState().gauges.length;`;

// Clicks the first button whose text (or label, before its note) is exactly
// `text`, once it is there.
const CLICK = `
  const [text] = args;
  const named = (e) => e.textContent.trim() === text || e.firstElementChild?.textContent === text;
  for (let i = 0; i < 200; i++) {
    const b = [...document.querySelectorAll('button')].find((e) => named(e) && !e.disabled);
    if (b) { b.click(); return true; }
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;`;

const PANEL = `
  const text = (sel) => document.querySelector(sel)?.textContent ?? null;
  return {
    connection: text('.resolve-connection'),
    blockers: [...document.querySelectorAll('.export-blockers li span')].map((e) => e.textContent),
    main: text('.export-foot .is-primary'),
    summary: text('.export-foot-text > div'),
    dest: text('.export-foot-text > div:nth-child(2)'),
  };`;

// Waits for the outcome card once the send has ended.
const OUTCOME = `
  const { store } = window.__tessaloomAutomation;
  for (let i = 0; i < 2400; i++) {
    const card = document.querySelector('.export-card:not(.is-running)');
    if (card && !store.getState().exporting.active) {
      return { title: card.querySelector('.export-card-title')?.textContent, text: card.querySelector('.export-card-text')?.textContent };
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  return { timeout: true };`;

const DISMISS = `[...document.querySelectorAll('.export-card button')].find((b) => b.textContent === 'Dismiss')?.click(); return true;`;

function probe(path) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', path]).toString();
  return JSON.parse(out).streams[0];
}

const logLines = (path, prefix) => (existsSync(path) ? readFileSync(path, 'utf8').split('\n').filter((l) => l.startsWith(prefix)) : []);

function manifest(dir) {
  const names = readdirSync(dir).filter((f) => f.startsWith('manifest-')).map((f) => join(dir, f));
  return names.map((path) => ({ path, mtime: statSync(path).mtimeMs, ...JSON.parse(readFileSync(path, 'utf8')) }))
    .sort((a, b) => b.mtime - a.mtime)[0];
}

export const resolveTests = ({ check, same }) => [{
  name: 'export panel → Resolve: install, connect, a per-gauge send to the real bridge, a cancel and a resume',
  async body() {
    const pub = mkdtempSync(join(tmpdir(), 'tl-e2e-public-'));
    const s = await startSession({ env: { PUBLIC: pub } });
    let bridge = null;
    try {
      await enterEditor(s);
      const out = join(s.home, 'exports');
      const layersDir = join(out, 'Tessaloom-Resolve');
      const log = join(s.home, 'editor.log');
      mkdirSync(out, { recursive: true });
      const ready = await s.run(SETUP, FIT, KINDS, out);
      same(ready, { value: 4 }, 'setup');
      mkdirSync(join(ROOT, 'build/e2e'), { recursive: true });
      // The window paints a moment after the page changes.
      const shot = async (name) => {
        await sleep(400);
        writeFileSync(join(ROOT, `build/e2e/resolve-${name}.png`), Buffer.from(await s.screenshot(), 'base64'));
      };
      const run = async (script, ...args) => {
        const r = await s.run(script, ...args);
        check(!r.thrown, `page script: ${r.thrown}`);
        return r.value;
      };

      // First visit: the setup link, then the steps, then the install.
      await s.execute('window.__tessaloomAutomation.store.getState().setExportOpen(true); return true;');
      check(await run(CLICK, 'Resolve'), 'no Resolve destination');
      await shot('setup-link');
      check(await run(CLICK, 'Set up DaVinci Resolve…'), 'no setup link');
      check(await run(CLICK, 'Install bridge'), 'no install button');
      const script = join(s.home, 'data', 'DaVinciResolve', 'Fusion', 'Scripts', 'Utility', 'Tessaloom.lua');
      for (let i = 0; i < 100 && !existsSync(script); i++) await sleep(50);
      check(readFileSync(script, 'utf8').startsWith(`TESSALOOM_COMMS_DIR = [==[${join(pub, 'tessaloom-resolve')}]==]\n\n`),
        'the installed script does not name the comms folder');
      let panel = await s.execute(PANEL);
      for (let i = 0; i < 50 && panel.connection.includes('Install bridge'); i++) {
        await sleep(100);
        panel = await s.execute(PANEL);
      }
      same([panel.connection, panel.blockers, panel.main],
        ['Not connectedInstall the Tessaloom bridge into Resolve.2In Resolve, run Workspace → Scripts → Tessaloom.',
          ['Start the bridge in Resolve'], 'Send to Resolve'], 'installed, not running');
      await shot('not-connected');

      // The installed script, run inside the fake editor.
      const consoleFd = openSync(join(s.home, 'console.txt'), 'w');
      bridge = spawn('luajit', [join(ROOT, 'tests/lua/e2e_host.lua'), join(ROOT, 'tests/lua'), script, log],
        { stdio: ['ignore', consoleFd, consoleFd] });
      for (let i = 0; i < 100 && !(panel.connection ?? '').startsWith('Connected'); i++) {
        await sleep(100);
        panel = await s.execute(PANEL);
      }
      same([panel.connection, panel.blockers, panel.summary, panel.dest], [
        'ConnectedRace day / Main edit · 25 fps · 1920×1080 · 1 video track', [],
        '0:01 · 1920×1080 · 25 fps · ProRes 4444', '→ Race day / Main edit',
      ], 'connected');
      await shot('connected');

      // A per-gauge send at the timeline's size and rate.
      check(await run(CLICK, 'Send to Resolve'), 'cannot press Send to Resolve');
      same(await run(OUTCOME), { title: 'Sent to Resolve', text: 'Added 4 overlay layer(s) to your timeline.' }, 'first send');
      same(logLines(log, 'Timeline.AddTrack(').length, 4, 'tracks added');
      const appended = logLines(log, 'MediaPool.AppendToTimeline(');
      same(appended.map((l) => /trackIndex=(\d+)/.exec(l)?.[1]), ['2', '3', '4', '5'], 'one track per gauge, above the footage');
      check(appended.every((l) => l.includes('recordFrame=86400')), `placed at the timeline start: ${appended}`);
      same(logLines(log, 'MediaPoolItem.SetClipProperty("Alpha mode", "Straight")').length, 4, 'straight alpha');
      const first = manifest(layersDir);
      same(logLines(log, 'Timeline.SetTrackName('),
        first.layers.map((l, i) => `Timeline.SetTrackName("video", ${i + 2}, ${JSON.stringify(l.name)})`), 'track names');
      same(logLines(log, 'TimelineItem.SetProperty("ZoomX", 1)').length, 4, 'zoom 1 for a render at the timeline size');
      same(logLines(log, 'TimelineItem.SetProperty("Pan"').length, 4, 'every clip panned into place');
      same(first.layers.map((l) => [l.rendered, l.sent]), [[true, true], [true, true], [true, true], [true, true]], 'manifest');
      same(first.target, 'Race day\nMain edit', 'manifest target');
      for (const layer of first.layers) {
        const st = probe(layer.path);
        check(st.codec_name === 'prores' && /4444/.test(st.profile) && st.pix_fmt.startsWith('yuva444p'),
          `${layer.path}: ${st.codec_name} ${st.profile} ${st.pix_fmt}`);
        check(st.width % 2 === 0 && st.height % 2 === 0 && st.width < 1920, `${layer.path}: ${st.width}×${st.height}`);
        same([st.nb_read_frames, st.r_frame_rate], ['25', '25/1'], `${layer.path} frames`);
      }
      await s.execute(DISMISS);

      // A longer send at the project's own size, cancelled while the second
      // layer renders after the first was placed.
      await s.execute(`const st = window.__tessaloomAutomation.store.getState();
        st.setProject({ inPoint: 10, outPoint: 40 }); st.setExportSettings({ resolveMatch: false });
        st.setExportOpen(true); return true;`);
      for (let i = 0; i < 100 && (await s.execute(PANEL)).blockers.length; i++) await sleep(100);
      check(await run(CLICK, 'Send to Resolve'), 'cannot press Send to Resolve again');
      const placedBefore = logLines(log, 'MediaPool.AppendToTimeline(').length;
      let cancelled = false;
      for (let i = 0; i < 1200 && !cancelled; i++) {
        const placed = logLines(log, 'MediaPool.AppendToTimeline(').length - placedBefore;
        const ex = await s.execute('return window.__tessaloomAutomation.store.getState().exporting;');
        check(placed < 2, 'the second layer was placed before the cancel');
        // The bridge logs the placement before it answers: wait until the
        // manifest records the first layer as sent, or the cancel races it.
        let now = null;
        try { now = placed === 1 ? manifest(layersDir) : null; } catch { /* caught mid-write: look again */ }
        const recorded = now?.signature !== first.signature && now?.layers?.[0]?.sent === true;
        if (recorded && ex.active && ex.diag.startsWith('Layer 2/4')) {
          check(await run(CLICK, 'Cancel export'), 'no cancel button');
          cancelled = true;
        }
        await sleep(25);
      }
      check(cancelled, 'never saw the first layer placed while the second rendered');
      same(await run(OUTCOME), { title: 'Cancelled', text: 'Cancelled after placing 1 layer(s).' }, 'cancelled send');
      const stopped = manifest(layersDir);
      check(stopped.signature !== first.signature, 'the longer range kept the old signature');
      same(stopped.layers.map((l) => [l.rendered, l.sent]), [[true, true], [false, false], [false, false], [false, false]],
        'manifest after the cancel');
      same(stopped.layers.map((l) => existsSync(l.path)), [true, false, false, false], 'partial layer deleted');
      const keptAt = statSync(stopped.layers[0].path).mtimeMs;
      await s.execute(DISMISS);

      // The resend renders and places only the rest.
      await s.execute('window.__tessaloomAutomation.store.getState().setExportOpen(true); return true;');
      check(await run(CLICK, 'Send to Resolve'), 'cannot press Send to Resolve for the resume');
      same(await run(OUTCOME), { title: 'Sent to Resolve', text: 'Resumed — 4 layer(s) on your timeline (3 new this time).' }, 'resume');
      const all = logLines(log, 'MediaPool.AppendToTimeline(').map((l) => /trackIndex=(\d+)/.exec(l)?.[1]);
      same(all, ['2', '3', '4', '5', '6', '7', '8', '9'], 'tracks of every send');
      same(statSync(stopped.layers[0].path).mtimeMs, keptAt, 'the placed layer was not rendered again');
      // A 640×360 render on the 1920×1080 timeline is zoomed by 3.
      same(logLines(log, 'TimelineItem.SetProperty("ZoomX", 3)').length, 4, 'zoom of the smaller render');
      await shot('resumed');
      const resumed = manifest(layersDir);
      same(resumed.layers.map((l) => [l.rendered, l.sent]), [[true, true], [true, true], [true, true], [true, true]], 'manifest after the resume');
      for (const layer of resumed.layers) {
        const st = probe(layer.path);
        same([st.codec_name, st.width % 2, st.height % 2, st.nb_read_frames], ['prores', 0, 0, '900'], `${layer.path}`);
      }
    } finally {
      bridge?.kill('SIGKILL');
      await s.close();
      rmSync(pub, { recursive: true, force: true });
    }
  },
}];
