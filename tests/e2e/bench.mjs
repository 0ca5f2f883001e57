// Raw-body throughput page → native → page in the real window: 64 MiB sent
// with save_binary_file and read back with read_binary_file, timed in the
// page. The file lives on tmpfs when there is one, so the disk is not timed.
// Run under a display: xvfb-run -a node tests/e2e/bench.mjs
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startSession } from './driver.mjs';

const SIZE = 64 * 1024 * 1024;
const ROUNDS = Number(process.env.ROUNDS ?? 8);
const folder = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'tessaloom-bench-'));
const path = join(folder, 'body.bin');

const session = await startSession();
try {
  const result = await session.run(`
    const { invoke } = window.__tessaloomAutomation;
    const [path, size, rounds] = args;
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i += 4096) bytes[i] = i & 255;
    const header = { path: encodeURIComponent(path) };
    await invoke('save_binary_file', bytes, { headers: header });
    await invoke('read_binary_file', { path });
    const up = [], down = [], trip = [];
    for (let r = 0; r < rounds; r++) {
      const t0 = performance.now();
      await invoke('save_binary_file', bytes, { headers: header });
      const t1 = performance.now();
      const back = await invoke('read_binary_file', { path });
      const t2 = performance.now();
      if (back.byteLength !== size) throw 'short answer: ' + back.byteLength;
      up.push(t1 - t0); down.push(t2 - t1); trip.push(t2 - t0);
    }
    const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
    return { up: median(up), down: median(down), trip: median(trip) };`, path, SIZE, ROUNDS);
  if (result.thrown) throw new Error(result.thrown);
  const mbps = (ms, bytes) => (bytes / 1e6 / (ms / 1000)).toFixed(0);
  const { up, down, trip } = result.value;
  console.log(`raw body page -> native (save_binary_file, 64 MiB): ${mbps(up, SIZE)} MB/s (${up.toFixed(1)} ms)`);
  console.log(`raw bytes native -> page (read_binary_file, 64 MiB): ${mbps(down, SIZE)} MB/s (${down.toFixed(1)} ms)`);
  console.log(`round trip page -> native -> page: ${mbps(trip, 2 * SIZE)} MB/s moved (${trip.toFixed(1)} ms for 2 x 64 MiB)`);
} finally {
  await session.close();
  rmSync(folder, { recursive: true, force: true });
}
