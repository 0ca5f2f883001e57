// Small factories for the file tests.
import type { Gauge } from '../../app/store/projectModel';
import { createGauge } from '../model/gaugeFactory';

export function fileGauge(patch: Record<string, unknown> = {}): Record<string, unknown> {
  const { id: _id, ...gauge } = createGauge('speedometer', 'metric');
  return { ...JSON.parse(JSON.stringify(gauge)), ...patch };
}

export function presetText(gauge: unknown, extra: Record<string, unknown> = {}): string {
  return JSON.stringify({ schemaVersion: 1, kind: 'gaugePreset', meta: { name: 'Speed' }, gauge, ...extra });
}

export function packText(kind: 'gaugePack' | 'overlayProfile', gauges: unknown[], extra: Record<string, unknown> = {}): string {
  return JSON.stringify({ schemaVersion: 1, kind, meta: { name: 'Set' }, gauges, ...extra });
}

export const withoutId = (g: Gauge) => {
  const { id: _id, ...rest } = g;
  return rest;
};
