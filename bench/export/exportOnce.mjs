// One export in an already running window session (made by window.mjs):
// the command farm-bench times against ffmpeg alone. Appends the page's
// timing of the run to the given file.
import { appendFileSync } from 'node:fs';

const [base, id, format, outDir, log] = process.argv.slice(2);
const script = `const done = arguments[arguments.length - 1];
  const [format, outDir] = arguments;
  (async () => {
    const { exportDriver, store } = window.__tessaloomAutomation;
    const t0 = performance.now();
    const r = await exportDriver.runExport({ format, outputDir: outDir, filePrefix: 'bench', gpu: false, burnContainer: 'mp4' });
    return { ms: performance.now() - t0, frames: r.framesWritten, timing: r.timing, diag: store.getState().exporting.diag };
  })().then((value) => done({ value }), (e) => done({ thrown: String(e && e.message || e) }));`;
const response = await fetch(`${base}/session/${id}/execute/async`, {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ script, args: [format, outDir] }),
});
const answer = (await response.json()).value;
if (!answer || answer.thrown) {
  console.error(JSON.stringify(answer));
  process.exit(1);
}
appendFileSync(log, `${JSON.stringify({ format, ...answer.value })}\n`);
