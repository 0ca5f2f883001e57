// Edits the inspector's header and field picker make to a gauge or the list.
import { type Gauge, cloneClip, deepClone, newId } from '../../../app/store';
import {
  channelById, defaultDecimals, defaultZones, gaugeKindDef, iconForField, kindIcon, newGaugeId, ZONE_VARIANTS,
} from '../../../gauges';
import { defaultUnitToken } from '../../../telemetry/units';

export function isZoned(g: Gauge): boolean {
  return ZONE_VARIANTS.includes(g.variant) || g.kind === 'heartRateZones' || g.kind === 'powerZones';
}

// The new z, or null when the gauge alone already holds that end.
export function frontZ(gauges: readonly Gauge[], id: string): number | null {
  const g = gauges.find((x) => x.id === id);
  if (!g) return null;
  const top = Math.max(...gauges.map((x) => x.layout.z));
  const alone = gauges.filter((x) => x.layout.z === top).length === 1;
  return g.layout.z === top && alone ? null : top + 1;
}

export function backZ(gauges: readonly Gauge[], id: string): number | null {
  const g = gauges.find((x) => x.id === id);
  if (!g) return null;
  const low = Math.min(...gauges.map((x) => x.layout.z));
  const alone = gauges.filter((x) => x.layout.z === low).length === 1;
  return g.layout.z === low && alone ? null : low - 1;
}

export const DUPLICATE_OFFSET = 0.03;

export function duplicateGauge(gauges: readonly Gauge[], g: Gauge): Gauge {
  const copy = deepClone(g);
  copy.id = newGaugeId();
  if (copy.timeline) copy.timeline = { ...copy.timeline, clips: copy.timeline.clips.map(cloneClip) };
  const { w, h } = g.layout;
  copy.layout = {
    ...copy.layout,
    x: Math.min(g.layout.x + DUPLICATE_OFFSET, 1 - w / 2),
    y: Math.min(g.layout.y + DUPLICATE_OFFSET, 1 - h / 2),
    z: Math.max(...gauges.map((x) => x.layout.z)) + 1,
    locked: false,
  };
  return copy;
}

export function libraryEntry(g: Gauge, frame: object): { id: string; name: string; gauge: Omit<Gauge, 'id'>; frame: object } {
  const { id: _drop, ...rest } = deepClone(g);
  void _drop;
  return { id: `lib.${newId('g')}`, name: g.title || gaugeKindDef(g.kind).label, gauge: rest, frame };
}

export function exportFileName(g: Gauge): string {
  const base = (g.title || g.kind).replace(/[\\/:*?"<>|\u0000-\u001f]+/g, ' ').replace(/\s+/g, ' ').trim().slice(0, 80) || g.kind;
  return `${base}.gauge.json`;
}

const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

// Changing the shown channel: the title and icon follow only while they are
// still the defaults, and the unit, decimals, range and zones start afresh.
export function applyField(copy: Gauge, field: string, unitSystem: string, zoneRange: { min: number; max: number } | null): void {
  const old = copy.value.field;
  const kind = gaugeKindDef(copy.kind);
  const oldLabel = channelById(old)?.label ?? '';
  if (copy.title.trim() === '' || same(copy.title, kind.label) || (oldLabel && same(copy.title, oldLabel))) {
    copy.title = channelById(field)?.label ?? copy.title;
  }
  const icon = copy.style.icon?.id;
  if (copy.style.icon && (icon === kindIcon(copy.kind) || icon === iconForField(old))) {
    const next = iconForField(field);
    if (next) copy.style.icon.id = next;
  }
  copy.value.field = field;
  copy.value.unit = defaultUnitToken(field, unitSystem);
  copy.value.decimals = defaultDecimals(field);
  delete copy.value.min;
  delete copy.value.max;
  if (isZoned(copy)) copy.style.zoneColors = defaultZones(field, zoneRange);
  else delete copy.style.zoneColors;
}

export const MAX_IMAGE_BYTES = 2 * 1024 * 1024;
export const IMAGE_TOO_BIG = 'Image is over 2 MB — resize it first.';
