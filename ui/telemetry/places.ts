import { invokeCommand } from '../app/commands';
import type { Source, Track } from './track';

// Street-and-area labels along a route, reverse-geocoded one request at a time.

export const DEFAULT_PLACE_SPACING_M = 200;
export const MAX_PLACE_POINTS = 400;
const UNCACHED_PAUSE_MS = 1_100;
const IDLE_STOP_MS = 10_000;
const RETRY_AFTER_MS = 30_000;
const EARTH_RADIUS_M = 6_371_000;

export interface PlaceEntry {
  t: number;
  label: string;
}

export interface PlaceTable {
  everyM: number;
  entries: PlaceEntry[];
  done: boolean;
  promise: Promise<void> | null;
  lastUsed: number;
  pinned: boolean;
  failed: number;
  retryAt: number;
}

export type ReverseGeocode = (lat: number, lon: number) => Promise<[boolean, string]>;

let reverseGeocode: ReverseGeocode = (lat, lon) => invokeCommand<[boolean, string]>('reverse_geocode', { lat, lon });

// Tests and previews replace the geocoder.
export function setReverseGeocoder(fn: ReverseGeocode): void {
  reverseGeocode = fn;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
let chain: Promise<unknown> = Promise.resolve();

export function queueReverseGeocode(lat: number, lon: number): Promise<string> {
  const request = chain.then(async () => {
    const [fromCache, text] = await reverseGeocode(lat, lon);
    return { fromCache, text };
  });
  chain = request.then(
    ({ fromCache }) => (fromCache ? undefined : sleep(UNCACHED_PAUSE_MS)),
    () => undefined,
  );
  return request.then(({ text }) => text);
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function placeSampleIndices(track: Track, everyM: number): number[] {
  const out: number[] = [];
  let previous: { lat: number; lon: number } | null = null;
  let sum = 0;
  const rad = Math.PI / 180;
  track.samples.forEach((s, i) => {
    if (!finite(s.lat) || !finite(s.lon)) return;
    if (!previous) {
      out.push(i);
    } else {
      const dLat = (s.lat - previous.lat) * rad;
      const dLon = (s.lon - previous.lon) * rad;
      const h =
        Math.sin(dLat / 2) ** 2 + Math.cos(previous.lat * rad) * Math.cos(s.lat * rad) * Math.sin(dLon / 2) ** 2;
      sum += 2 * EARTH_RADIUS_M * Math.asin(Math.min(1, Math.sqrt(h)));
      if (sum >= everyM) {
        out.push(i);
        sum = 0;
      }
    }
    previous = { lat: s.lat, lon: s.lon };
  });
  return out;
}

const ROAD_KEYS = ['road', 'pedestrian', 'footway', 'path', 'cycleway'];
const AREA_KEYS = ['neighbourhood', 'suburb', 'quarter', 'city_district', 'hamlet', 'city', 'town', 'village', 'county'];

export function placeLabelFromAddress(text: string): string | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  const address = (parsed as { address?: unknown } | null)?.address;
  if (!address || typeof address !== 'object' || Array.isArray(address)) return null;
  const fields = address as Record<string, unknown>;
  const first = (keys: string[]) => {
    for (const key of keys) {
      const v = fields[key];
      if (typeof v === 'string' && v) return v;
    }
    return null;
  };
  const road = first(ROAD_KEYS);
  const area = first(AREA_KEYS);
  if (road && area && road !== area) return `${road} · ${area}`;
  return road ?? area ?? null;
}

const tables = new WeakMap<Track, Map<number, PlaceTable>>();

function tablesOf(track: Track): Map<number, PlaceTable> {
  let map = tables.get(track);
  if (!map) tables.set(track, (map = new Map()));
  return map;
}

async function loadPlaceTable(track: Track, table: PlaceTable): Promise<void> {
  let indices = placeSampleIndices(track, table.everyM);
  if (indices.length > MAX_PLACE_POINTS) {
    const k = Math.ceil(indices.length / MAX_PLACE_POINTS);
    const thinned = indices.filter((_, i) => i % k === 0);
    console.warn(
      `places: ${indices.length} geocode points capped to ${thinned.length}; raise the gauge's Update every setting for finer coverage`,
    );
    indices = thinned;
  }
  const firstLoad = table.entries.length === 0 && !table.done;
  const entries = firstLoad ? table.entries : [];
  let failed = 0;
  let previous: string | null = null;
  for (const index of indices) {
    if (!table.pinned && Date.now() - table.lastUsed > IDLE_STOP_MS) {
      const map = tables.get(track);
      if (map?.get(table.everyM) === table) map.delete(table.everyM);
      return;
    }
    const sample = track.samples[index];
    try {
      const label = placeLabelFromAddress(await queueReverseGeocode(sample.lat!, sample.lon!));
      if (label && label !== previous) {
        entries.push({ t: sample.t, label });
        previous = label;
      }
    } catch {
      failed++;
    }
  }
  table.entries = entries;
  table.failed = failed;
  table.retryAt = Date.now() + RETRY_AFTER_MS;
  table.done = true;
}

export function ensurePlaceTable(track: Track, everyM: number, force = false): PlaceTable {
  const map = tablesOf(track);
  let table = map.get(everyM);
  if (!table) {
    table = { everyM, entries: [], done: false, promise: null, lastUsed: 0, pinned: false, failed: 0, retryAt: 0 };
    map.set(everyM, table);
  }
  table.lastUsed = Date.now();
  const retry = table.done && table.failed > 0 && (force || Date.now() >= table.retryAt);
  if (!table.promise || retry) {
    const current = table;
    current.promise = loadPlaceTable(track, current).catch(() => {
      current.done = true;
    });
  }
  return table;
}

function labelIn(entries: readonly PlaceEntry[], t: number): string {
  if (!entries.length) return '';
  let label = entries[0].label;
  for (const entry of entries) {
    if (entry.t > t) break;
    label = entry.label;
  }
  return label;
}

export function placeLabelAt(track: Track, t: number, everyM = DEFAULT_PLACE_SPACING_M): string {
  return labelIn(ensurePlaceTable(track, everyM).entries, t);
}

// Previews must not query the network: give them one fixed label.
export function setPlaceFallback(track: Track, label: string, everyM = DEFAULT_PLACE_SPACING_M): void {
  const map = tablesOf(track);
  let table = map.get(everyM);
  if (!table) {
    table = { everyM, entries: [], done: true, promise: Promise.resolve(), lastUsed: Date.now(), pinned: false, failed: 0, retryAt: 0 };
    map.set(everyM, table);
  }
  if (table.entries.length === 0) {
    table.entries = [{ t: 0, label }];
    table.done = true;
  }
}

interface PlaceGauge {
  visible?: boolean;
  variant?: string;
  sourceId?: string;
  value?: { placeEveryM?: number };
}

// Loads every visible place gauge's labels (export waits on this); the number
// of failed lookups, for a warning.
export async function preloadPlaceLabels(gauges: readonly PlaceGauge[], sources: readonly Source[]): Promise<number> {
  const loads: Promise<number>[] = [];
  for (const gauge of gauges) {
    if (gauge.visible === false || gauge.variant !== 'place') continue;
    const source = sources.find((s) => s.id === gauge.sourceId) ?? sources[0];
    if (!source) continue;
    const table = ensurePlaceTable(source.track, gauge.value?.placeEveryM || DEFAULT_PLACE_SPACING_M, true);
    table.pinned = true;
    loads.push(
      (table.promise ?? Promise.resolve()).then(() => {
        table.pinned = false;
        return table.failed;
      }),
    );
  }
  const failures = await Promise.all(loads);
  return failures.reduce((a, b) => a + b, 0);
}
