// Official looks turned into layouts: each item becomes a gauge with the
// look's base style, its own style and the look's corner radius.
import { deepClone } from '../../app/store/jsonData';
import type { Gauge, Profile } from '../../app/store/projectModel';
import { createGauge } from '../../gauges/model/gaugeFactory';
import type { UnitSystem } from '../../telemetry/units';
import type { LookItem, OfficialLook } from './lookItems';
import { OFFICIAL_LOOKS } from './officialLooks';

const isPlain = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

function dropUndefined(record: Record<string, unknown>): void {
  for (const key of Object.keys(record)) if (record[key] === undefined) delete record[key];
}

// One level deep: nested style groups are merged, backgrounds always replaced.
export function mergeStyle(target: Record<string, unknown>, patch: Record<string, unknown> | undefined): void {
  if (!patch) return;
  for (const [key, value] of Object.entries(patch)) {
    const current = target[key];
    if (key !== 'background' && isPlain(value) && isPlain(current)) {
      const merged = { ...current, ...deepClone(value) };
      dropUndefined(merged);
      target[key] = merged;
    } else if (value === undefined) {
      delete target[key];
    } else {
      target[key] = deepClone(value);
    }
  }
}

const REF_W = 1920;
const REF_H = 1080;

export function lookItemGauge(item: LookItem, look: OfficialLook, unitSystem: UnitSystem, z: number): Gauge {
  const [x, y, w, h] = item.at;
  const gauge = createGauge(item.kind, unitSystem, {
    variant: item.variant, x: x / REF_W, y: y / REF_H, w: w / REF_W, h: h / REF_H, z,
    ...(item.title !== undefined ? { title: item.title } : {}),
  });
  const style = gauge.style as unknown as Record<string, unknown>;
  if (item.plate) {
    gauge.title = `${look.name} panel`;
    gauge.text = '';
    gauge.showTitle = false;
    gauge.layout.locked = true;
  } else {
    gauge.style.icon.source = 'none';
    gauge.style.background = null;
    if (look.labelPx !== undefined) gauge.style.label.size = look.labelPx / h;
    mergeStyle(style, look.style);
  }
  mergeStyle(style, item.style);
  const rad = item.rad ?? look.rad;
  if (rad !== undefined) gauge.style.cornerRadius = rad / (Math.min(w, h) / 2);
  if (item.text !== undefined) gauge.text = item.text;
  if (item.showTitle !== undefined) gauge.showTitle = item.showTitle;
  if (gauge.kind === 'gpsPath') {
    gauge.value.mapStyle = 'none';
    delete gauge.value.gradientField;
  }
  mergeStyle(gauge.value as unknown as Record<string, unknown>, item.value as Record<string, unknown> | undefined);
  return gauge;
}

export const LOOK_ID_PREFIX = 'builtin.look.';

export function builtinLooks(unitSystem: UnitSystem = 'metric'): Profile[] {
  return OFFICIAL_LOOKS.map((look) => {
    const ordered = [...look.items.filter((i) => i.plate), ...look.items.filter((i) => !i.plate)];
    return {
      id: LOOK_ID_PREFIX + look.id,
      name: look.name,
      builtin: true,
      activity: 'custom',
      schemaVersion: 1,
      frame: { width: REF_W, height: REF_H, duration: 0, unitSystem },
      gauges: ordered.map((item, z) => lookItemGauge(item, look, unitSystem, z)),
    };
  });
}

export function lookAccent(profileId: string): string | null {
  const look = OFFICIAL_LOOKS.find((l) => LOOK_ID_PREFIX + l.id === profileId);
  return look ? look.accent : null;
}
