// Which gauge kinds the picker lists: what the loaded tracks can feed, the
// search, and the category headings.
import type { Source } from '../app/store/projectModel';
import { channelById } from '../gauges/catalogue/channels';
import { GAUGE_KINDS, type GaugeCategory, type GaugeKindDef, kindAvailable } from '../gauges/catalogue/gaugeKinds';

export const CATEGORY_LABELS: Readonly<Record<GaugeCategory, string>> = {
  movement: 'Movement & Position',
  map: 'Map & Route',
  fitness: 'Fitness',
  motion: 'Motion & G-Force',
  time: 'Time',
  static: 'Static & Custom',
};

const CATEGORY_ORDER = Object.keys(CATEGORY_LABELS) as GaugeCategory[];

export function isKindAvailable(row: GaugeKindDef, sources: readonly Source[]): boolean {
  if (sources.length === 0) return kindAvailable(row, null);
  return sources.some((s) => kindAvailable(row, s.track));
}

export function matchesSearch(row: GaugeKindDef, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (!q) return true;
  const texts = [row.label, row.description, CATEGORY_LABELS[row.category]];
  if (row.category !== 'static') texts.push(row.field);
  return texts.some((t) => t.toLowerCase().includes(q));
}

export interface KindView {
  row: GaugeKindDef;
  available: boolean;
}

export interface CategoryView {
  category: GaugeCategory;
  label: string;
  kinds: KindView[];
}

export interface PickerListing {
  categories: CategoryView[];
  unavailableCount: number;
  hiddenMatches: number;
}

// `showUnavailable` null means the user never chose, which counts as hiding.
export function listKinds(sources: readonly Source[], search: string, showUnavailable: boolean | null): PickerListing {
  const showAll = sources.length === 0 || showUnavailable === true;
  const byCategory = new Map<GaugeCategory, KindView[]>();
  let unavailableCount = 0;
  let hiddenMatches = 0;
  for (const row of GAUGE_KINDS) {
    const available = isKindAvailable(row, sources);
    if (!available) unavailableCount += 1;
    if (!matchesSearch(row, search)) continue;
    if (!available && !showAll) {
      hiddenMatches += 1;
      continue;
    }
    const list = byCategory.get(row.category) ?? [];
    list.push({ row, available });
    byCategory.set(row.category, list);
  }
  const categories = CATEGORY_ORDER.filter((c) => byCategory.has(c)).map((category) => ({
    category, label: CATEGORY_LABELS[category], kinds: byCategory.get(category)!,
  }));
  return { categories, unavailableCount, hiddenMatches: search.trim() ? hiddenMatches : 0 };
}

export function kindTooltip(row: GaugeKindDef, available: boolean, hasSources: boolean): string {
  if (available) return `Add ${row.label}`;
  if (hasSources) return `Your track has no ${channelById(row.field).label.toLowerCase()} data`;
  return `Load telemetry to use ${row.label}`;
}
