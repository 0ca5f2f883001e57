// What each layout looked like when it was last applied or saved, so the
// panel can tell whether the canvas has been changed since.
import type { Gauge } from '../../app/store/projectModel';

const baselines = new Map<string, string>();

export function gaugesSnapshot(gauges: readonly Gauge[]): string {
  return JSON.stringify(gauges, (key, value) => (key === 'sourceId' ? undefined : value));
}

export const profileBaselines = {
  get: (id: string) => baselines.get(id),
  set: (id: string, snapshot: string) => void baselines.set(id, snapshot),
  delete: (id: string) => void baselines.delete(id),
  clear: () => baselines.clear(),
};

// A layout active without a baseline (a project just opened) takes the
// current gauges as its baseline.
export function isProfileModified(id: string | null, gauges: readonly Gauge[]): boolean {
  if (!id) return false;
  const snapshot = gaugesSnapshot(gauges);
  const known = baselines.get(id);
  if (known === undefined) {
    baselines.set(id, snapshot);
    return false;
  }
  return known !== snapshot;
}
