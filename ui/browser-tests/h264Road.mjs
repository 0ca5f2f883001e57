// The in-page H.264 road in Chromium, which has the WebCodecs encoder the
// desktop web view lacks: the stream it hands over is Annex-B H.264 with
// every frame.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function h264RoadTest(page, origin, expectEqual) {
  await page.goto(`${origin}/probe/`);
  await page.waitForFunction(() => document.title === 'probe ready');
  const r = await page.evaluate(() => window.probe.encodeInPage(320, 180, 45));
  if (r.config === null) throw new Error('Chromium offers no H.264 encoder for 320×180');
  expectEqual([r.fast, r.framesWritten, r.calls], ['boolean', 45, ['begin', 'write', 'end']], 'road');
  expectEqual(r.bytes.slice(0, 4), [0, 0, 0, 1], 'Annex-B start code');
  const dir = mkdtempSync(join(tmpdir(), 'tl-h264-'));
  try {
    const file = join(dir, 'stream.h264');
    writeFileSync(file, Buffer.from(r.bytes));
    const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-f', 'h264', '-count_frames', '-show_streams', '-of', 'json', file]).toString());
    const s = probe.streams[0];
    expectEqual([s.codec_name, s.width, s.height, s.nb_read_frames], ['h264', 320, 180, '45'], 'stream');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
