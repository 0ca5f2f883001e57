// Waiting with a limit, and waiting that the user's cancel cuts short.
import { useAppStore } from '../../app/store';

export async function withTimeout(promise: Promise<unknown>, ms: number): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<false>((resolve) => {
    timer = setTimeout(() => resolve(false), ms);
  });
  try {
    return await Promise.race([promise.then(() => true as const), late]);
  } finally {
    clearTimeout(timer);
  }
}

export const CANCELLED = 'cancel' as const;

export async function untilCancelled<T>(promise: Promise<T>): Promise<T | typeof CANCELLED> {
  let timer: ReturnType<typeof setInterval> | undefined;
  const cancelled = new Promise<typeof CANCELLED>((resolve) => {
    const look = () => {
      if (useAppStore.getState().exporting.cancel) resolve(CANCELLED);
    };
    look();
    timer = setInterval(look, 100);
  });
  try {
    return await Promise.race([promise, cancelled]);
  } finally {
    clearInterval(timer);
  }
}

// Resolves after the tasks already queued have run, without a timer's clamp.
// The frame loop otherwise awaits only promises, and the replies it waits
// for — compressed batches, answers to sends — are tasks that would queue
// until the loop blocks.
export function nextTask(): Promise<void> {
  if (typeof MessageChannel !== 'function') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
