// End-to-end tests of the projects home in the real window: onboarding, a
// first save into a folder of its own with its thumbnail, the home listing
// it, and a watched folder turning a copied ride into a draft with its clip.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync, utimesSync } from 'node:fs';
import { join } from 'node:path';
import { FIXTURES } from './driver.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const page = (s, body, ...args) => s.run(`const A = window.__tessaloomAutomation; ${body}`, ...args);

async function until(s, expr, what, tries = 150) {
  for (let i = 0; i < tries; i++) {
    if (await s.execute(`const A = window.__tessaloomAutomation; return !!(${expr});`)) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The window paints a moment after the page changes.
const shot = async (dir, name) => {
  await sleep(1200);
  execFileSync('import', ['-window', 'root', join(dir, name)]);
};

export function projectsTests(test, { check, same, shotDir }) {
  test('projects: onboarding picks the folder, then the home offers a first project', async (s) => {
    await page(s, `A.store.getState().resetProject(); localStorage.removeItem('tessaloom.onboarded');
      A.projects.useProjectsHome.setState({ onboarded: false, screen: 'home', dir: null, items: null }); return true;`);
    await until(s, `document.querySelector('.onboarding-path')?.textContent.endsWith('Tessaloom')`, 'the default folder');
    const shown = await s.execute(`return {
      heading: document.querySelector('#onboarding-heading').textContent,
      path: document.querySelector('.onboarding-path').textContent,
      layout: document.querySelector('.onboarding-layout')?.textContent ?? null };`);
    same(shown.heading, 'Where should Tessaloom keep your projects?', 'heading');
    check(shown.path.startsWith(s.home), `default folder outside the home: ${shown.path}`);
    check(shown.layout?.includes('Central Park Loop.overlay.json'), `layout: ${shown.layout}`);
    await shot(shotDir, 'projects-onboarding.png');
    await s.execute(`[...document.querySelectorAll('.onboarding button')].find((b) => b.textContent === 'Continue').click(); return true;`);
    await until(s, `document.querySelector('.first-project')`, 'the first-project cards');
    same(await s.execute(`return [localStorage.getItem('tessaloom.onboarded'), localStorage.getItem('tessaloom.projectsDir')];`),
      ['1', shown.path], 'stored settings');
    await shot(shotDir, 'projects-home-empty.png');
  });

  test('projects: a first save makes a folder with its thumbnail, listed on the home', async (s) => {
    const dir = await s.execute(`return window.__tessaloomAutomation.projects.useProjectsHome.getState().dir;`);
    await page(s, `
      A.projects.newProject();
      const st = A.store.getState();
      st.setProject({ name: 'Hill / climb: day?' });
      for (const [kind, x] of [['speedometer', 0.05], ['heartRate', 0.55]])
        st.addGauge(A.gauges.createGauge(kind, 'metric', { variant: 'mini', x, y: 0.55, w: 0.4, h: 0.35 }));
      return true;`);
    await until(s, `!document.querySelector('.projects-home')`, 'the editor');
    await s.execute('document.activeElement && document.activeElement.blur(); return true;');
    await s.keys([{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 's' }, { type: 'keyUp', value: 's' }, { type: 'keyUp', value: '\uE009' }]);
    const file = join(dir, 'Hill climb day', 'Hill climb day.overlay.json');
    const thumb = join(dir, 'Hill climb day', 'thumbnail.jpg');
    for (let i = 0; i < 100 && !existsSync(thumb); i++) await sleep(100);
    check(existsSync(file), `no project file at ${file}`);
    check(existsSync(thumb), `no thumbnail at ${thumb}`);
    const jpeg = readFileSync(thumb);
    same([jpeg[0], jpeg[1]], [0xff, 0xd8], 'JPEG signature');
    const size = execFileSync('identify', ['-format', '%w %h', thumb]).toString();
    same(size, '640 360', 'thumbnail size');
    await page(s, `A.projects.showProjectsHome(); return true;`);
    await until(s, `document.querySelector('.last-edited img.thumb-img')?.complete && document.querySelector('.last-edited img.thumb-img').naturalWidth === 640`, 'the listed thumbnail');
    same(await s.execute(`return document.querySelector('.last-name').textContent;`), 'Hill / climb: day?', 'listed name');
    const src = await s.execute(`return document.querySelector('.last-edited img').getAttribute('src');`);
    check(/\/thumbnail\.jpg\?v=\d+$/.test(src), `thumbnail address: ${src}`);
    await shot(shotDir, 'projects-home.png');
  });

  test('projects: a ride copied into a watched folder becomes a draft with its overlapping clip', async (s) => {
    const watch = join(s.home, 'card');
    mkdirSync(watch, { recursive: true });
    await page(s, `A.watch.setWatchDir(args[0]); await A.watch.scanWatchFolder(args[0]); return true;`, watch);
    // A clip whose recorded start lies 196 s into the ride (which starts 07:08:44 UTC).
    const clip = join(watch, 'GX010042.MP4');
    execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'color=blue:s=320x180:r=25:d=4',
      '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-metadata', 'creation_time=2018-03-20T07:12:00Z', clip]);
    const ride = join(watch, 'morning.fit');
    copyFileSync(join(FIXTURES, 'fit/wahoo-elemnt-bolt_ride.fit'), ride);
    const old = (Date.now() - 120_000) / 1000;
    utimesSync(ride, old, old);
    check(statSync(ride).size > 0, 'copied ride');
    await page(s, `await A.watch.scanWatchFolder(args[0]); return true;`, watch);
    const draft = await s.execute(`const d = window.__tessaloomAutomation.watch.useWatchFolder.getState();
      return { error: d.error, drafts: d.drafts.map((x) => ({ name: x.name, activity: x.activity, activityPath: x.activityPath, videoPath: x.videoPath ?? null,
        offset: x.file.sources[0].offsetSec, inPoint: x.file.project.inPoint, outPoint: x.file.project.outPoint })), toast: d.toast && d.toast.id };`);
    same(draft.error, null, 'scan error');
    same(draft.drafts.length, 1, 'drafts');
    const [d] = draft.drafts;
    same([d.activityPath, d.videoPath, d.activity], [ride, clip, 'cyclist'], 'draft paths');
    same(Math.round(d.offset), -196, 'clip offset');
    same([d.inPoint, Math.round(d.outPoint)], [0, 4], 'covered range');
    check(draft.toast, 'no toast');
    await until(s, `document.querySelector('.draft-toast')`, 'the toast');
    await shot(shotDir, 'projects-draft-toast.png');
    await s.execute(`[...document.querySelectorAll('.draft-toast button')].find((b) => b.textContent === 'Open').click(); return true;`);
    await until(s, `A.store.getState().project.videoPath === ${JSON.stringify(clip)} && A.store.getState().sources.length === 1`, 'the opened draft');
    await page(s, `A.watch.setWatchDir(null); A.store.getState().markSaved(); return true;`);
  });
}
