// The browser editor's export in Chromium: WebCodecs MP4 and WebM with alpha,
// ProRes through the WebAssembly encoder, PNG ZIP downloads and folders, the
// download cap, and the refusals of bad sources and a broken "/ffmpeg/" folder.
// Outputs are checked with ffprobe and decoded with ffmpeg.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startExportServer } from './exportServer.mjs';

const probe = (file) => JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries',
  'stream=codec_type,codec_name,profile,pix_fmt,width,height,nb_read_frames:stream_tags=alpha_mode', '-of', 'json', file]).toString()).streams;

// RGBA of one pixel of frame n, decoded with alpha (libvpx for VP9, whose
// alpha travels beside the picture).
function pixel(file, n, x, y, codec) {
  const input = codec ? ['-c:v', codec, '-i', file] : ['-i', file];
  const raw = execFileSync('ffmpeg', ['-v', 'error', ...input, '-vf', `select=eq(n\\,${n}),crop=2:2:${x & ~1}:${y & ~1}`, '-frames:v', '1',
    '-f', 'rawvideo', '-pix_fmt', 'rgba', '-']);
  return [...raw.subarray(0, 4)];
}

function ffmpeg(args) {
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args]);
}

// Names and compression methods of a ZIP's entries, from its central directory.
function zipEntries(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = bytes.readUInt16LE(end + 10);
  const out = [];
  for (let i = 0, at = bytes.readUInt32LE(end + 16); i < count; i++) {
    const nameLen = bytes.readUInt16LE(at + 28);
    out.push({ name: bytes.toString('utf8', at + 46, at + 46 + nameLen), method: bytes.readUInt16LE(at + 10) });
    at += 46 + nameLen + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return out;
}

const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

export async function browserExportTests({ test, context, expectEqual }) {
  const site = await startExportServer();
  const work = mkdtempSync(join(tmpdir(), 'tl-browser-export-'));
  const page = await context.newPage();
  const check = (ok, what) => {
    if (!ok) throw new Error(what);
  };
  const run = (job) => page.evaluate((s) => window.exportProbe.run(s), job);
  const folder = () => page.evaluate(() => window.exportProbe.privateFolder());
  const filePath = (dir, name) => page.evaluate(([d, n]) => window.exportProbe.filePath(d, n), [dir, name]);
  const save = async (path, name) => {
    const file = join(work, name);
    writeFileSync(file, Buffer.from(await page.evaluate((p) => window.exportProbe.readBase64(p), path), 'base64'));
    return file;
  };
  const downloaded = async (job) => {
    const [download, outcome] = await Promise.all([page.waitForEvent('download', { timeout: 120_000 }), run(job)]);
    const file = join(work, download.suggestedFilename());
    await download.saveAs(file);
    return { outcome, file, name: download.suggestedFilename() };
  };
  const ok = (outcome) => {
    if (!outcome.ok) throw new Error(`export failed: ${outcome.error}`);
    return outcome;
  };
  const clip = (name, args) => {
    const file = join(site.clips, name);
    ffmpeg([...args, file]);
    return page.evaluate(([url, n]) => window.exportProbe.dropFetched(url, n), [`/clips/${name}`, name]);
  };
  mkdirSync(site.clips, { recursive: true });

  try {
    await page.goto(`${site.origin}/export-probe/`);
    await page.waitForFunction(() => document.title === 'export probe ready');

    await test('browser export: an MP4 download is H.264, opaque, filled with the background colour', async () => {
      const { outcome, file, name } = await downloaded({
        width: 320, height: 180, outPath: '/downloads/clip.mp4', settings: { format: 'mp4', fps: 30, inSec: 0, outSec: 1, background: '#0000ff' },
      });
      ok(outcome);
      expectEqual([name, outcome.result], ['clip.mp4', { framesWritten: 30, cancelled: false, outputDir: '/downloads/clip.mp4' }], 'result');
      check(/^WebCodecs avc · /.test(outcome.reports[0][2]), `diag ${outcome.reports[0][2]}`);
      const [video] = probe(file);
      expectEqual([video.codec_name, video.width, video.height, video.nb_read_frames], ['h264', 320, 180, '30'], 'stream');
      check(near(pixel(file, 10, 4, 170), [0, 0, 255, 255], 24), `background ${pixel(file, 10, 4, 170)}`);
    });

    await test('browser export: a WebM overlay streamed into a folder keeps its alpha', async () => {
      const dir = await folder();
      const out = await filePath(dir, 'overlay.webm');
      const outcome = ok(await run({ width: 320, height: 180, outPath: out, settings: { format: 'webm', fps: 30, inSec: 0, outSec: 1 } }));
      expectEqual(outcome.result, { framesWritten: 30, cancelled: false, outputDir: out }, 'result');
      const file = await save(out, 'overlay.webm');
      const [video] = probe(file);
      expectEqual([video.codec_name, video.tags?.alpha_mode, video.nb_read_frames], ['vp9', '1', '30'], 'stream');
      check(pixel(file, 3, 4, 170, 'libvpx-vp9')[3] < 16, 'transparent corner');
      // Chromium hands the encoder the canvas's premultiplied colour, so only the alpha is compared.
      const half = pixel(file, 3, 300, 170, 'libvpx-vp9');
      check(Math.abs(half[3] - 128) < 24 && half[1] > 90 && half[0] < 40, `half-transparent green ${half}`);
    });

    await test('browser export: ProRes 4444 through the WebAssembly encoder, alpha decoded', async () => {
      const dir = await folder();
      const out = await filePath(dir, 'overlay.mov');
      const outcome = ok(await run({ width: 320, height: 180, outPath: out, settings: { format: 'mov', fps: 30, inSec: 0, outSec: 1.1, gpu: true } }));
      expectEqual(outcome.result.framesWritten, 33, 'frames');
      expectEqual(outcome.reports[0][2], 'WebAssembly prores · CPU encoding', 'diag');
      const file = await save(out, 'overlay.mov');
      const [video] = probe(file);
      expectEqual([video.codec_name, video.profile, video.pix_fmt.startsWith('yuva444p'), video.nb_read_frames], ['prores', '4444', true, '33'], 'stream');
      check(pixel(file, 20, 4, 170)[3] < 8, 'transparent corner');
      const red = pixel(file, 20, 20 * 8 + 10, 40);
      check(near(red, [255, 32, 32, 255], 20), `red square ${red}`);
    });

    await test('browser export: PNG frames download as one stored ZIP; a cancelled download writes nothing', async () => {
      const { outcome, file, name } = await downloaded({
        width: 64, height: 36, outPath: '/downloads', settings: { format: 'png', fps: 30, inSec: 0, outSec: 0.2, outputDir: '/downloads', filePrefix: 'lap_' },
      });
      ok(outcome);
      expectEqual([name, outcome.result], ['lap.zip', { framesWritten: 6, cancelled: false, outputDir: '/downloads/lap.zip' }], 'result');
      const entries = zipEntries(readFileSync(file));
      expectEqual(entries.map((e) => [e.name, e.method]), [1, 2, 3, 4, 5, 6].map((i) => [`lap_0000${i}.png`, 0]), 'entries');
      let downloads = 0;
      page.on('download', () => downloads++);
      const cancelled = ok(await run({ width: 64, height: 36, outPath: '/downloads', cancelAfter: 3,
        settings: { format: 'png', fps: 30, inSec: 0, outSec: 1, outputDir: '/downloads', filePrefix: 'lap_' } }));
      await page.waitForTimeout(500);
      expectEqual([cancelled.result, downloads], [{ framesWritten: 0, cancelled: true, outputDir: '/downloads/lap.zip' }, 0], 'cancelled download');
    });

    await test('browser export: PNG frames into a folder, numbered from 00001; a cancel keeps those written', async () => {
      const dir = await folder();
      const outcome = ok(await run({ width: 64, height: 36, outPath: dir, cancelAfter: 4,
        settings: { format: 'png', fps: 30, inSec: 0, outSec: 1, outputDir: dir, filePrefix: 'f' } }));
      expectEqual(outcome.result, { framesWritten: 4, cancelled: true, outputDir: dir }, 'result');
      expectEqual(await page.evaluate((d) => window.exportProbe.listFolder(d), dir), ['f00001.png', 'f00002.png', 'f00003.png', 'f00004.png'], 'files');
    });

    await test('browser export: a download over 512 MiB fails at the limit; the same export into a folder succeeds', async () => {
      // Opaque noise frames of 2048 × 2048 make PNGs of about 12.6 MB each.
      const job = (outputDir) => ({ width: 2048, height: 2048, noise: true, outPath: outputDir,
        settings: { format: 'png', fps: 1, inSec: 0, outSec: 48, outputDir, filePrefix: 'n' } });
      const refused = await run(job('/downloads'));
      expectEqual([refused.ok, refused.error], [false, 'PNG ZIP exceeded 512 MiB. Choose a local output folder in Chrome or Edge.'], 'download');
      const written = refused.reports.at(-1)[0];
      check(written >= 30 && written < 48, `stopped after ${written} frames`);
      const dir = await folder();
      const streamed = ok(await run(job(dir)));
      expectEqual(streamed.result.framesWritten, 48, 'frames into the folder');
    });

    await test('browser export: burn-in over an H.264 clip copies its AAC audio', async () => {
      const path = await clip('aac.mp4', ['-f', 'lavfi', '-i', 'testsrc=s=320x180:r=30:d=2', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=2',
        '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac', '-shortest']);
      const dir = await folder();
      const out = await filePath(dir, 'burn.mp4');
      const outcome = ok(await run({ width: 320, height: 180, outPath: out, source: path,
        settings: { format: 'burn', burnContainer: 'mp4', fps: 30, inSec: 0.5, outSec: 1.5 } }));
      expectEqual(outcome.result.framesWritten, 30, 'frames');
      const streams = probe(await save(out, 'burn.mp4'));
      expectEqual(streams.map((s) => s.codec_name), ['h264', 'aac'], 'streams');
      const tooShort = await run({ width: 320, height: 180, outPath: await filePath(dir, 'long.mp4'), source: path,
        settings: { format: 'burn', burnContainer: 'mp4', fps: 30, inSec: 1, outSec: 3 } });
      expectEqual(tooShort.error, 'The source video does not cover the selected export range.', 'short source');
      const same = await run({ width: 320, height: 180, outPath: path, source: path, settings: { format: 'burn', fps: 30, outSec: 1 } });
      expectEqual(same.error, 'Choose a different output file. Burn-in cannot replace its source video.', 'same file');
    });

    await test('browser export: an HEVC source and non-AAC audio are refused with their reasons', async () => {
      const hevc = await clip('hevc.mp4', ['-f', 'lavfi', '-i', 'testsrc=s=320x180:r=30:d=1', '-c:v', 'libx265', '-tag:v', 'hvc1', '-x265-params', 'log-level=error']);
      const mp3 = await clip('mp3.mp4', ['-f', 'lavfi', '-i', 'testsrc=s=320x180:r=30:d=1', '-f', 'lavfi', '-i', 'sine=duration=1',
        '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'libmp3lame']);
      const dir = await folder();
      const burn = async (source) => (await run({ width: 320, height: 180, outPath: await filePath(dir, 'x.mp4'), source,
        settings: { format: 'burn', burnContainer: 'mp4', fps: 30, inSec: 0, outSec: 0.5 } })).error;
      expectEqual(await burn(hevc), 'This browser cannot decode the source video. Use an H.264 MP4 source or the desktop app.', 'HEVC');
      // Debian's Chromium has no AAC encoder, so MP3 audio cannot be carried into an MP4.
      expectEqual(await burn(mp3), 'AAC encoding is unavailable in this browser. Try Chrome, Safari, or export a MOV.', 'MP3 audio');
      const mov = await run({ width: 320, height: 180, outPath: await filePath(dir, 'x.mov'), source: mp3,
        settings: { format: 'burn', burnContainer: 'mov', fps: 30, inSec: 0, outSec: 0.5 } });
      ok(mov);
      expectEqual(probe(await save(await filePath(dir, 'x.mov'), 'x.mov')).map((s) => s.codec_name), ['prores', 'pcm_s16le'], 'MOV burn-in');
    });

    await test('browser export: a missing or altered "/ffmpeg/" folder stops with its reason', async () => {
      const dir = await folder();
      const mov = async () => (await run({ width: 64, height: 36, outPath: await filePath(dir, 'a.mov'),
        settings: { format: 'mov', fps: 30, inSec: 0, outSec: 0.2 } })).error;
      const cases = [
        ['ffmpeg-core.wasm.json', null, 'Encoder manifest request failed (404)'],
        ['ffmpeg-core.wasm.json', '{"parts":["ffmpeg-core.wasm.0","../app.js"]}', 'Invalid browser encoder manifest'],
        ['ffmpeg-core.wasm.json', 'not json', 'Invalid browser encoder manifest'],
        ['ffmpeg-core.wasm.1', null, 'Encoder download failed (404)'],
        ['worker.js', null, 'Encoder download failed (404)'],
        ['ffmpeg-core.js', 'self.stolen = document.cookie;', 'ffmpeg-core.js is not the expected encoder build'],
      ];
      try {
        for (const [name, body, reason] of cases) {
          site.restore();
          site.override(name, body);
          expectEqual(await mov(), `Could not load the local browser encoder: ${reason}`, `${name} ${body}`);
        }
      } finally {
        site.restore();
      }
    });

    await test('browser export: an H.264 size WebCodecs refuses falls to WebAssembly, whose failure quotes its last line before "Aborted()"', async () => {
      const outcome = await run({ width: 65, height: 37, outPath: await filePath(await folder(), 'odd.mp4'),
        settings: { format: 'mp4', fps: 30, inSec: 0, outSec: 0.2, gpu: false } });
      expectEqual(outcome.reports[0][2], 'WebAssembly avc · CPU encoding', 'road');
      // libx264 needs even sizes; ffmpeg ends with "Conversion failed!" and then the module's "Aborted()".
      expectEqual(outcome.error, 'Browser avc encoder failed: Conversion failed!', 'message');
    });
  } finally {
    await page.close().catch(() => undefined);
    site.close();
    rmSync(work, { recursive: true, force: true });
  }
}
