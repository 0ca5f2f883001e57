// Gauges read from a file, adapted to the open project: units, layouts,
// full-length clips and sources.
import { useAppStore } from '../../app/store/appStore';
import { fitGaugesToProject as fitToFrame } from '../../app/store/gaugeHelpers';
import type { Gauge } from '../../app/store/projectModel';
import { parseFrame } from './timelineFrame';

export function fitGaugesToProject(gauges: Gauge[], frame: unknown): Gauge[] {
  const s = useAppStore.getState();
  return fitToFrame(gauges, parseFrame(frame) ?? {}, {
    resolution: s.project.resolution, unitSystem: s.project.unitSystem, duration: s.duration, sources: s.sources,
  });
}
