// Editing a gauge's zone list: bounds that chain, removal and adding.
import type { Zone } from '../../../app/store';

const DEFAULT_LABEL = /^ZONE \d+$/;
export const NEW_ZONE_COLOR = '#9aa3ad';

export function setZoneUpper(zones: readonly Zone[], index: number, to: number): Zone[] {
  return zones.map((z, i) => (i === index ? { ...z, to } : i === index + 1 ? { ...z, from: to } : z));
}

export function removeZone(zones: readonly Zone[], index: number): Zone[] {
  if (zones.length <= 1 || index < 0 || index >= zones.length) return [...zones];
  const out = zones.filter((_, i) => i !== index).map((z) => ({ ...z }));
  if (index < out.length) out[index].from = zones[index].from;
  return out.map((z, i) => (DEFAULT_LABEL.test(z.label) ? { ...z, label: `ZONE ${i + 1}` } : z));
}

export function addZone(zones: readonly Zone[]): Zone[] {
  const last = zones.at(-1);
  const from = last ? last.to : 0;
  const width = last ? Math.max(1, last.to - last.from) : 1;
  return [...zones, { from, to: from + width, color: NEW_ZONE_COLOR, label: `ZONE ${zones.length + 1}` }];
}

// A well shows hex colours; three digits are expanded and anything else greys.
export function zoneWellColor(color: string): string {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(color);
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`.toLowerCase();
  return /^#[0-9a-f]{6}$/i.test(color) ? color : NEW_ZONE_COLOR;
}
