// Finishing a file can hang inside a browser encoder; the export must still end.
import { FINALIZE_LIMIT_MS } from './browserExportPlan';

export type FinalizeOutcome = 'done' | 'cancel' | 'timeout';

export function finalizeWithin(
  output: Promise<unknown>, cancelled: () => boolean, limitMs = FINALIZE_LIMIT_MS, pollMs = 50,
): Promise<FinalizeOutcome> {
  return new Promise<FinalizeOutcome>((resolve, reject) => {
    let settled = false;
    const finish = (outcome: FinalizeOutcome | Error) => {
      if (settled) return;
      settled = true;
      clearInterval(poll);
      clearTimeout(timer);
      if (outcome instanceof Error) reject(outcome);
      else resolve(outcome);
    };
    const poll = setInterval(() => {
      if (cancelled()) finish('cancel');
    }, pollMs);
    const timer = setTimeout(() => finish('timeout'), limitMs);
    output.then(() => finish('done'), (e: unknown) => finish(e instanceof Error ? e : new Error(String(e))));
  });
}

// Gives an unfinished step a short while and then lets go of it, whatever it did.
export async function settleWithin(work: () => Promise<unknown> | unknown, limitMs = 500): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    await Promise.race([
      Promise.resolve().then(work).catch(() => undefined),
      new Promise<void>((resolve) => { timer = setTimeout(resolve, limitMs); }),
    ]);
  } finally {
    clearTimeout(timer);
  }
}
