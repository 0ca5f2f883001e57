// The projects home over 1,000 saved projects in the real window: the
// native listing alone, the listing with every project file read into its
// summary, and the home from a refresh until all its cards are on the page.
// Run under a display: xvfb-run -a node tests/e2e/projects-bench.mjs
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startSession } from './driver.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 7);
const COUNT = 1000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const session = await startSession();
try {
  const dir = join(session.home, 'Bench projects');
  const gauges = Array.from({ length: 6 }, (_, i) => ({ id: `g${i}`, kind: 'speed', variant: 'numeric', title: `Gauge ${i}`,
    layout: { x: 0.1 * i, y: 0.8, w: 0.1, h: 0.1, z: i, locked: false }, style: { color: '#ffffff', size: 1 }, value: { field: 'speed' } }));
  for (let i = 0; i < COUNT; i++) {
    const name = `Ride ${i}`;
    mkdirSync(join(dir, name), { recursive: true });
    writeFileSync(join(dir, name, `${name}.overlay.json`), JSON.stringify({
      schemaVersion: 1, project: { name, resolution: { width: 3840, height: 2160 }, fps: 60, unitSystem: 'metric', videoPath: `/media/GX0${i}.MP4` },
      gauges, sources: [{ id: 's', filePath: `/media/ride-${i}.fit`, offsetSec: 0, stretch: 1 }], activeProfileId: null, duration: 600 + i,
      meta: { distance: 20000 + i, activity: 'cyclist' },
    }, null, 2));
    writeFileSync(join(dir, name, 'thumbnail.jpg'), 'x');
  }
  const times = { listProjects: [], summaries: [], homeShown: [] };
  for (let round = 0; round < ROUNDS; round++) {
    const r = await session.run(`
      const A = window.__tessaloomAutomation;
      let t = performance.now();
      const entries = await A.invoke('list_projects', { dir: args[0] });
      const listMs = performance.now() - t;
      const home = A.projects.useProjectsHome;
      home.setState({ onboarded: true, screen: 'editor', dir: args[0], items: null });
      t = performance.now();
      await A.projects.refreshProjects();
      const summaryMs = performance.now() - t;
      const summaries = home.getState().items.length;
      home.setState({ screen: 'home', items: null, view: 'list' });
      await new Promise((r) => requestAnimationFrame(r));
      t = performance.now();
      await A.projects.refreshProjects();
      for (let i = 0; i < 2000 && document.querySelectorAll('.project-rows tbody tr').length < args[1] - 1; i++)
        await new Promise((r) => setTimeout(r, 2));
      await new Promise((r) => requestAnimationFrame(r));
      return { entries: entries.length, summaries, listMs, summaryMs, shownMs: performance.now() - t };
    `, dir, COUNT);
    if (r.thrown) throw new Error(r.thrown);
    const v = r.value;
    if (v.entries !== COUNT || v.summaries !== COUNT) throw new Error(`listed ${v.entries}, summarised ${v.summaries}`);
    times.listProjects.push(v.listMs);
    times.summaries.push(v.summaryMs);
    times.homeShown.push(v.shownMs);
  }
  const report = Object.fromEntries(Object.entries(times).map(([k, list]) => [k, { median: Math.round(median(list)), min: Math.round(Math.min(...list)) }]));
  console.log(JSON.stringify({ projects: COUNT, rounds: ROUNDS, ms: report, aimMs: { listProjects: 100, homeShown: 1000 } }));
} finally {
  await session.close();
}
