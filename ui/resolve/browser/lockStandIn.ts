// The browser's lock manager as far as the send uses it: one exclusive holder
// at a time, a request given up when its signal is aborted. For Node tests.
export function lockStandIn() {
  let tail: Promise<unknown> = Promise.resolve();
  return {
    request(_name: string, options: { signal?: AbortSignal }, body: () => Promise<unknown>) {
      const run = tail.then(() => {
        options.signal?.throwIfAborted();
        return body();
      });
      tail = run.catch(() => undefined);
      return run;
    },
  };
}
