// The thumbnail being written, so a list read right after a save shows it.
let pending: Promise<unknown> = Promise.resolve();

export function rememberThumbnailWrite(write: Promise<unknown>): void {
  pending = write.catch(() => undefined);
}

export function pendingThumbnailWrite(): Promise<unknown> {
  return pending;
}
