// What the store asks of the gauge model, renderer and map tiles. Those
// modules register themselves when they load; until then the store keeps
// gauges as they are.
import type { Gauge, GaugeDefaults, GaugeStyle, GaugeValue, Look, Resolution } from './projectModel';
import type { Track } from '../commandTypes';

export interface StoreCollaborators {
  relayoutGauges(gauges: Gauge[], oldFrame: Resolution, newFrame: Resolution): Gauge[];
  applyLook(style: GaugeStyle, look: Look, variant: string): void;
  applyValueDefaults(value: GaugeValue, defaults: GaugeDefaults): void;
  importGauge(raw: unknown): Gauge | null;
  channelAvailable(track: Track, field: string): boolean;
  untitledKinds: ReadonlySet<string>;
  clearImageCache(): void;
  setMapCartoKey(key: string): void;
}

const isGaugeLike = (raw: unknown): raw is Gauge =>
  !!raw && typeof raw === 'object' && typeof (raw as Gauge).id === 'string' && typeof (raw as Gauge).kind === 'string';

const defaults: StoreCollaborators = {
  relayoutGauges: (gauges) => gauges,
  applyLook: () => undefined,
  applyValueDefaults: () => undefined,
  importGauge: (raw) => (isGaugeLike(raw) ? raw : null),
  // The clock needs no channel; everything else needs its own field.
  channelAvailable: (track, field) =>
    field === 'time' || (Array.isArray(track.availableFields) && track.availableFields.includes(field)),
  untitledKinds: new Set(['staticTitle', 'staticImage', 'gpsPath', 'gpsPathCompass']),
  clearImageCache: () => undefined,
  setMapCartoKey: () => undefined,
};

export const collaborators: StoreCollaborators = { ...defaults };

export function linkStoreCollaborators(links: Partial<StoreCollaborators>): void {
  Object.assign(collaborators, links);
}
