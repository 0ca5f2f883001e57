// What the projects list shows of a project without reading its telemetry.
import type { Source } from '../../app/store';
import { type Activity, guessActivity } from '../../telemetry/activity';

export interface ProjectMeta {
  distance?: number;
  activity?: Activity;
}

export function projectMeta(sources: readonly Source[]): ProjectMeta | undefined {
  try {
    const source = sources.find((s) => !s.missing && s.track?.samples?.length > 0);
    if (!source) return undefined;
    const meta: ProjectMeta = {};
    const samples = source.track.samples;
    for (let i = samples.length - 1; i >= 0; i--) {
      const d = samples[i].distance;
      if (typeof d === 'number' && Number.isFinite(d)) {
        meta.distance = d;
        break;
      }
    }
    const guess = guessActivity(source.track);
    if (guess) meta.activity = guess.activity;
    return meta.distance !== undefined || meta.activity !== undefined ? meta : undefined;
  } catch {
    return undefined;
  }
}
