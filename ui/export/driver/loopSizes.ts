// How the frame loop splits its work: frames per batch, compression workers
// and how many batches may be on their way at once.
export const BATCH_BYTES_MAX = 134_217_728;
// A web process that holds more raw frames than this is at risk of being
// killed, which ends the export session with it.
export const IN_FLIGHT_BYTES_MAX = 512 * 1024 * 1024;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function processorCount(): number {
  const n = typeof navigator !== 'undefined' ? navigator.hardwareConcurrency : 0;
  return Number.isFinite(n) && n > 0 ? n : 4;
}

export interface LoopSizes {
  frameBytes: number;
  batchFrames: number;
  workers: number;
  inFlight: number;
}

export function loopSizes(width: number, height: number, processors: number): LoopSizes {
  const frameBytes = width * height * 4;
  const batchFrames = Math.max(1, Math.min(clamp(processors, 2, 8), Math.floor(BATCH_BYTES_MAX / frameBytes)));
  const workers = clamp(processors - 1, 2, 6);
  const inFlight = Math.max(1, Math.min(workers, Math.floor(IN_FLIGHT_BYTES_MAX / (batchFrames * frameBytes))));
  return { frameBytes, batchFrames, workers, inFlight };
}
