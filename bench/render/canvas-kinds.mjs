// Plain 2D-canvas drawing in the real window, no gauge code: 12 dial-and-text
// panels at 1080p on a detached canvas and on one attached to the page, every
// frame ended by a one-pixel read-back, plus a full-frame getImageData. Used to
// decide the web view's accelerated-canvas setting; run it once per setting.
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/render/canvas-kinds.mjs
import { startSession } from '../../tests/e2e/driver.mjs';

const FRAMES = Number(process.env.FRAMES ?? 200);

const PAGE_SCRIPT = `
  const [frames] = args;
  function panel(ctx, x, y, w, h, value, frame) {
    ctx.fillStyle = 'rgba(10,12,16,0.55)';
    ctx.beginPath();
    ctx.roundRect(x, y, w, h, h * 0.17);
    ctx.fill();
    const cx = x + h / 2, cy = y + h / 2, r = h * 0.38;
    ctx.lineCap = 'round';
    ctx.lineWidth = h * 0.06;
    ctx.strokeStyle = 'rgba(255,255,255,0.18)';
    ctx.beginPath(); ctx.arc(cx, cy, r, Math.PI * 0.75, Math.PI * 2.25); ctx.stroke();
    ctx.strokeStyle = '#ff7e33';
    ctx.beginPath(); ctx.arc(cx, cy, r, Math.PI * 0.75, Math.PI * (0.75 + 1.5 * ((frame % 100) / 100))); ctx.stroke();
    ctx.lineWidth = 2;
    ctx.strokeStyle = 'rgba(255,255,255,0.5)';
    ctx.beginPath();
    for (let i = 0; i <= 10; i++) {
      const a = Math.PI * (0.75 + 0.15 * i);
      ctx.moveTo(cx + Math.cos(a) * r * 0.7, cy + Math.sin(a) * r * 0.7);
      ctx.lineTo(cx + Math.cos(a) * r * 0.82, cy + Math.sin(a) * r * 0.82);
    }
    ctx.stroke();
    ctx.shadowColor = 'rgba(0,0,0,0.65)'; ctx.shadowOffsetY = 2; ctx.shadowBlur = 0;
    ctx.fillStyle = '#ffffff';
    ctx.font = '650 ' + Math.round(h * 0.42) + 'px "Inter Variable", sans-serif';
    ctx.textBaseline = 'middle';
    ctx.fillText(value, x + h * 1.05, y + h * 0.42);
    ctx.fillStyle = 'rgba(255,255,255,0.72)';
    ctx.font = '550 ' + Math.round(h * 0.16) + 'px "Inter Variable", sans-serif';
    ctx.fillText('SPEED', x + h * 1.05, y + h * 0.78);
    ctx.shadowColor = 'transparent'; ctx.shadowOffsetY = 0;
  }
  function draw(ctx, frame) {
    ctx.clearRect(0, 0, 1920, 1080);
    for (let i = 0; i < 12; i++) {
      const col = i % 4, row = Math.floor(i / 4);
      panel(ctx, 40 + col * 470, 60 + row * 330, 420, 130, (frame * 0.37 + i * 11.3).toFixed(1), frame + i * 7);
    }
    ctx.getImageData(0, 0, 1, 1);
  }
  function stats(xs) {
    const s = xs.slice().sort((a, b) => a - b);
    return { median: s[s.length >> 1], p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))] };
  }
  // The web view's clock has a resolution of one millisecond: frames are
  // timed one by one for the p95 and in runs of ten for the median.
  function run(canvas) {
    const ctx = canvas.getContext('2d');
    for (let f = 0; f < 10; f++) draw(ctx, f);
    const times = [];
    for (let f = 0; f < frames; f++) {
      const t0 = performance.now();
      draw(ctx, f);
      times.push(performance.now() - t0);
    }
    const runs = [];
    for (let r = 0; r < frames / 10; r++) {
      const t0 = performance.now();
      for (let f = 0; f < 10; f++) draw(ctx, r * 10 + f);
      runs.push((performance.now() - t0) / 10);
    }
    const full = [];
    for (let f = 0; f < 20; f++) {
      const t0 = performance.now();
      ctx.getImageData(0, 0, 1920, 1080);
      full.push(performance.now() - t0);
    }
    return { frame: { median: stats(runs).median, p95: stats(times).p95 }, readback: stats(full) };
  }
  await document.fonts.load('650 40px "Inter Variable"');
  const detached = document.createElement('canvas');
  detached.width = 1920; detached.height = 1080;
  const attached = document.createElement('canvas');
  attached.width = 1920; attached.height = 1080;
  attached.style.cssText = 'position:fixed;left:0;top:0;width:480px;height:270px;z-index:9999';
  document.body.appendChild(attached);
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const result = { attached: run(attached), detached: run(detached) };
  attached.remove();
  return result;
`;

const session = await startSession();
try {
  const answer = await session.run(PAGE_SCRIPT, FRAMES);
  if (answer.thrown) throw new Error(answer.thrown);
  const f = (x) => x.toFixed(2);
  for (const [kind, r] of Object.entries(answer.value)) {
    console.log(`${kind} canvas: 12 panels at 1080p ${f(r.frame.median)} ms median, ${f(r.frame.p95)} ms p95 per frame; ` +
      `full-frame getImageData ${f(r.readback.median)} ms median, ${f(r.readback.p95)} ms p95`);
  }
} finally {
  await session.close();
}
