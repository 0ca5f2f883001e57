// The browser editor's Resolve sends in Chromium, on an origin-private
// folder: the Web Lock serialises sends across tabs and gives up a queued one
// on cancel, and a pending job is never written over.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { serveFile } from './exportServer.mjs';

const here = dirname(fileURLToPath(import.meta.url));

async function startSite() {
  const dir = mkdtempSync(join(tmpdir(), 'tl-resolve-probe-'));
  await build({
    root: join(here, 'resolveProbe'), configFile: false, base: '/resolve-probe/', logLevel: 'error',
    build: { outDir: dir, emptyOutDir: true, target: 'es2022' },
  });
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    if (!(path.startsWith('/resolve-probe/') && serveFile(dir, path.slice('/resolve-probe/'.length), res))) {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/resolve-probe/`,
    close() {
      server.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

async function until(page, what, fn, arg, ms = 10_000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export async function resolveBridgeTests({ test, context, expectEqual }) {
  const site = await startSite();
  const scratch = mkdtempSync(join(tmpdir(), 'tl-resolve-layers-'));
  const [a, b] = [await context.newPage(), await context.newPage()];
  const outcome = (page, key) => page.evaluate((k) => window.resolveProbe.outcome(k), key);
  const settled = (page, key) => until(page, `send ${key}`, (k) => {
    const o = window.resolveProbe.outcome(k);
    return o && o.state !== 'pending' ? o : null;
  }, key);
  try {
    for (const page of [a, b]) {
      await page.goto(site.url);
      await page.waitForFunction(() => document.title === 'resolve probe ready');
    }
    await a.evaluate(() => window.resolveProbe.connect());

    await test('resolve: a send queued behind another tab\'s lock is given up on cancel, writing nothing', async () => {
      await a.evaluate(() => window.resolveProbe.holdLock());
      await b.evaluate(() => window.resolveProbe.startSend('queued'));
      await until(b, 'the queued lock request', () => window.resolveProbe.lockState().then((s) => s.pending.length === 1));
      expectEqual(await outcome(b, 'queued'), { state: 'pending' }, 'queued send');
      expectEqual(await b.evaluate(() => window.resolveProbe.readFile('job.txt')), null, 'job before the lock');
      await b.evaluate(() => window.resolveProbe.abort('queued'));
      const given = await settled(b, 'queued');
      expectEqual([given.state, given.name], ['error', 'AbortError'], 'abandoned send');
      expectEqual(await b.evaluate(() => window.resolveProbe.lockState()), { held: ['tessaloom-resolve-send'], pending: [] }, 'locks');
      await a.evaluate(() => window.resolveProbe.releaseLock());
    });

    await test('resolve: sends from two tabs run one after the other, each with its own answer', async () => {
      await a.evaluate(() => window.resolveProbe.beat());
      await a.evaluate(() => window.resolveProbe.startSend('first'));
      await until(a, 'the first job', () => window.resolveProbe.readFile('job.txt'));
      await b.evaluate(() => window.resolveProbe.startSend('second'));
      await until(b, 'the second send to queue', () => window.resolveProbe.lockState().then((s) => s.pending.length === 1));
      const job = await a.evaluate(() => window.resolveProbe.readFile('job.txt'));
      if (!/\nsend=first\n[\s\S]*\ncomplete=1\n$/.test(job)) throw new Error(`job while the second waits: ${job}`);
      expectEqual(await a.evaluate(() => window.resolveProbe.answer()), 'first', 'answered');
      expectEqual((await settled(a, 'first')).value, { ok: true, message: 'placed first', frame: 86400 }, 'first result');
      await until(b, 'the second job', () => window.resolveProbe.readFile('job.txt'));
      expectEqual(await a.evaluate(() => window.resolveProbe.answer()), 'second', 'answered');
      expectEqual((await settled(b, 'second')).value, { ok: true, message: 'placed second', frame: 86400 }, 'second result');
    });

    await test('resolve: a pending job is never written over; an empty job file is no job', async () => {
      await a.evaluate(() => window.resolveProbe.beat());
      await a.evaluate(() => window.resolveProbe.writeFile('job.txt', 'id=elsewhere\nmode=single\n'));
      await a.evaluate(() => window.resolveProbe.startSend('refused'));
      expectEqual(await settled(a, 'refused'), {
        state: 'error', name: 'Error', message: 'Resolve still has a pending job. Wait for it to finish before sending again.',
      }, 'refusal');
      expectEqual(await a.evaluate(() => window.resolveProbe.readFile('job.txt')), 'id=elsewhere\nmode=single\n', 'job kept');
      await a.evaluate(() => window.resolveProbe.writeFile('job.txt', ''));
      await a.evaluate(() => window.resolveProbe.startSend('after'));
      await until(a, 'the job', () => window.resolveProbe.readFile('job.txt'));
      expectEqual(await a.evaluate(() => window.resolveProbe.answer()), 'after', 'answered');
      expectEqual((await settled(a, 'after')).state, 'ok', 'sent over an empty file');
    });

    await test('resolve: the browser editor renders one cropped MP4 per gauge into the shared folder and hands each over', async () => {
      await a.evaluate(() => window.resolveProbe.clearLayers());
      const { result, handed, files } = await a.evaluate(() => window.resolveProbe.layered(false));
      expectEqual([result.cancelled, result.totalLayers, result.sentCount, result.alreadySent], [false, 2, 2, 0], 'result');
      expectEqual(handed.map((l) => l.name), ['Title 1', 'Title 2'], 'handed over');
      const names = Object.keys(files).sort();
      const layerFiles = names.filter((n) => n.endsWith('.mp4'));
      if (layerFiles.length !== 2 || !layerFiles[0].match(/^[0-9a-f]{16}-01-Title_1\.mp4$/)) throw new Error(`files: ${names}`);
      if (!names.some((n) => /^manifest-[0-9a-f]{16}\.json$/.test(n))) throw new Error(`no manifest among ${names}`);
      const file = join(scratch, layerFiles[0]);
      writeFileSync(file, Buffer.from(await a.evaluate((n) => window.resolveProbe.layerBase64(n), layerFiles[0]), 'base64'));
      const [stream] = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries',
        'stream=codec_name,width,height,nb_read_frames', '-of', 'json', file]).toString()).streams;
      expectEqual([stream.codec_name, stream.width % 2, stream.height % 2, stream.nb_read_frames], ['h264', 0, 0, '10'], 'layer video');
      expectEqual([stream.width, stream.height], [Math.round(handed[0].w * 320), Math.round(handed[0].h * 180)], 'crop size');
    });

    await test('resolve: a browser send cancelled after the first layer keeps it placed and leaves no partial file', async () => {
      await a.evaluate(() => window.resolveProbe.clearLayers());
      const { result, handed, files } = await a.evaluate(() => window.resolveProbe.layered(true));
      expectEqual([result.cancelled, handed.length], [true, 1], 'cancelled');
      const layerFiles = Object.keys(files).filter((n) => n.endsWith('.mp4'));
      expectEqual(layerFiles.map((n) => n.replace(/^[0-9a-f]{16}-/, '')), ['01-Title_1.mp4'], 'files left');
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
    await a.close();
    await b.close();
    site.close();
  }
}
