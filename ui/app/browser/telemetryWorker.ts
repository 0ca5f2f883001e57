// Telemetry parsing in the browser editor runs in a worker script that the
// serving site provides; this module only knows its message contract.
import type { Gate } from '../commandTypes';

export const TELEMETRY_WORKER_URL = '/telemetry/worker.js';
export const WORKER_LOAD_FAILED = 'Unable to load the telemetry parser. Reload and try again.';

export type WorkerOperation = 'parse' | 'timeSpan';

interface WorkerReply {
  value?: unknown;
  error?: unknown;
}

export function runTelemetryWorker(file: File, gate: Gate | null, operation: WorkerOperation): Promise<unknown> {
  return new Promise((resolve, reject) => {
    let worker: Worker;
    try {
      const base = typeof location === 'undefined' ? 'http://localhost/' : location.href;
      worker = new Worker(new URL(TELEMETRY_WORKER_URL, base), { type: 'module' });
    } catch (error) {
      reject(new Error((error instanceof Error && error.message) || WORKER_LOAD_FAILED));
      return;
    }
    worker.onmessage = (event: MessageEvent<WorkerReply>) => {
      worker.terminate();
      const reply = event.data ?? {};
      if (reply.error !== undefined && reply.error !== null) reject(new Error(String(reply.error)));
      else resolve(reply.value ?? null);
    };
    const failed = (event: Event) => {
      worker.terminate();
      const message = event instanceof ErrorEvent ? event.message : '';
      reject(new Error(message || WORKER_LOAD_FAILED));
    };
    worker.onerror = failed;
    worker.onmessageerror = failed;
    worker.postMessage({ file, gate, operation });
  });
}
