// How one layer file gets made: the part the desktop and the browser editor
// render differently.
import type { RenderEnv } from '../../gauges/render';
import type { PlannedLayer } from './layerPlan';

export interface RoadSettings {
  fps: number;
  inSec: number;
  outSec: number;
  container: 'mp4' | 'mov';
  background: string;
  gpu: boolean;
  proresFast: boolean;
  bitrateMbps: number;
  layersDir: string;
  processors: number;
}

export interface LayerJob {
  layer: PlannedLayer;
  env: RenderEnv;
  frames: number;
  offset: number;
  label: string;
}

export interface LayerRoad {
  // True when the file is complete, false when the user cancelled.
  render(job: LayerJob): Promise<boolean>;
  close(): void;
  summary(): string;
}
