// Progress into the store at most every 100 ms, except updates that carry a
// diagnostic or report the last frame.
import { useAppStore } from '../../app/store';

export function progressReporter(total: number, now: () => number = () => performance.now()) {
  let last = -Infinity;
  return (frame: number, diag?: string) => {
    const t = now();
    if (diag === undefined && frame < total && t - last < 100) return;
    last = t;
    useAppStore.getState().setExporting(diag === undefined ? { frame, total } : { frame, total, diag });
  };
}

export function endExporting(): void {
  useAppStore.getState().setExporting({ active: false, cancel: false });
}

export const isCancelRequested = () => useAppStore.getState().exporting.cancel;

export const perFrame = (ms: number, frames: number) => (frames > 0 ? ms / frames : 0).toFixed(1);
