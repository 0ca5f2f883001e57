// What a layered send is asked to do and what it reports back.
import type { BridgeJobResult, Layer, ResolveMode } from '../types';

export interface ResolveLayersOptions {
  mode: ResolveMode;
  width: number;
  height: number;
  fps: number;
  format: string;
  background: string;
  gpu: boolean;
  proresFast: boolean;
  inSec: number;
  outSec: number;
  layersDir: string;
  target: string;
  onLayerReady?: (layer: Layer, recordFrame: number | undefined) => Promise<BridgeJobResult | void | undefined>;
}

export interface ResolveLayersResult {
  cancelled: boolean;
  totalLayers: number;
  sentCount: number;
  alreadySent: number;
  sendError?: string;
  warning?: string;
  layers: Layer[];
}
