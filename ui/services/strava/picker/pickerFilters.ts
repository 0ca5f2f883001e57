// The activity picker's filters, sorting, request range and list texts, kept
// apart from the components so each rule can be checked on its own.
import { type Span, matchStartTimes } from '../../../telemetry/sync';
import { type StravaActivity, startDateUnix } from '../stravaTrack';

export interface PickerActivity extends StravaActivity {
  id: number | string;
  distance?: number;
  total_elevation_gain?: number;
  average_speed?: number;
  average_watts?: number;
  average_heartrate?: number;
  average_cadence?: number;
  device_watts?: boolean;
  has_heartrate?: boolean;
  polyline?: string;
  timezone?: string;
}

const SPORT_GROUPS = {
  ride: ['Ride', 'VirtualRide', 'EBikeRide', 'Velomobile', 'Handcycle'],
  gravel: ['GravelRide'],
  mtb: ['MountainBikeRide', 'EMountainBikeRide'],
  run: ['Run', 'TrailRun', 'VirtualRun'],
  hike: ['Hike', 'Walk'],
} as const;

export const SPORT_CHIPS = [
  { id: 'all', label: 'All' }, { id: 'ride', label: 'Ride' }, { id: 'gravel', label: 'Gravel' }, { id: 'mtb', label: 'MTB' },
  { id: 'run', label: 'Run' }, { id: 'hike', label: 'Hike' }, { id: 'more', label: 'More' },
] as const;
export type SportChip = (typeof SPORT_CHIPS)[number]['id'];

export const DATE_CHOICES = [
  { id: '7', label: 'Last 7 days', days: 7 }, { id: '30', label: 'Last 30 days', days: 30 },
  { id: '90', label: 'Last 90 days', days: 90 }, { id: '365', label: 'Last year', days: 365 },
  { id: 'all', label: 'Any time', days: 0 },
] as const;
export type DateChoice = (typeof DATE_CHOICES)[number]['id'];

export const DISTANCE_CHOICES = [
  { id: 'any', label: 'Any' }, { id: 'lt20', label: 'Under 20 km' }, { id: '20to50', label: '20 to 50 km' }, { id: 'gt50', label: 'Over 50 km' },
] as const;
export type DistanceChoice = (typeof DISTANCE_CHOICES)[number]['id'];

export const HAS_CHOICES = [
  { id: 'any', label: 'Anything' }, { id: 'hr', label: 'Heart rate' }, { id: 'power', label: 'Power' },
  { id: 'cadence', label: 'Cadence' }, { id: 'gps', label: 'GPS route' },
] as const;
export type HasChoice = (typeof HAS_CHOICES)[number]['id'];

export const SORT_CHOICES = [{ id: 'newest', label: 'Newest' }, { id: 'oldest', label: 'Oldest' }, { id: 'longest', label: 'Longest' }] as const;
export type SortChoice = (typeof SORT_CHOICES)[number]['id'];

export interface PickerFilters {
  text: string;
  sport: SportChip;
  date: DateChoice;
  distance: DistanceChoice;
  has: HasChoice;
  sort: SortChoice;
  overlapOnly: boolean;
}

export const DEFAULT_FILTERS: PickerFilters = { text: '', sport: 'all', date: '30', distance: 'any', has: 'any', sort: 'newest', overlapOnly: false };

const DAY = 86_400;
const listed = new Set<string>(Object.values(SPORT_GROUPS).flat());

export function sportMatches(chip: SportChip, sport: string | undefined): boolean {
  if (chip === 'all') return true;
  if (chip === 'more') return !listed.has(sport ?? '');
  return (SPORT_GROUPS[chip] as readonly string[]).includes(sport ?? '');
}

function distanceMatches(choice: DistanceChoice, metres: number | undefined): boolean {
  if (choice === 'any') return true;
  const km = (metres ?? 0) / 1000;
  if (choice === 'lt20') return km < 20;
  if (choice === 'gt50') return km > 50;
  return km >= 20 && km <= 50;
}

const present = (v: unknown) => typeof v === 'number' && Number.isFinite(v);

function hasMatches(choice: HasChoice, a: PickerActivity): boolean {
  if (choice === 'hr') return a.has_heartrate === true;
  if (choice === 'power') return a.device_watts === true || present(a.average_watts);
  if (choice === 'cadence') return present(a.average_cadence);
  if (choice === 'gps') return typeof a.polyline === 'string' && a.polyline.length > 0;
  return true;
}

export function activitySpan(a: StravaActivity): Span | null {
  const start = startDateUnix(a.start_date);
  if (start === null) return null;
  const dur = present(a.elapsed_time) && (a.elapsed_time as number) > 0 ? (a.elapsed_time as number) : a.moving_time ?? 0;
  return { start, dur };
}

export function overlapsClip(a: StravaActivity, clip: Span | null): boolean {
  const span = clip && activitySpan(a);
  return !!span && !!matchStartTimes(clip, span, false);
}

// A day either side of the clip, so a camera clock off by hours still finds its activity.
export const clipRange = (clip: Span) => ({ after: clip.start - DAY, before: clip.start + clip.dur + DAY });

// After and before in Unix seconds; zero means the request leaves it out.
export function requestRange(date: DateChoice, overlapOnly: boolean, clip: Span | null, now: number): { after: number; before: number } {
  if (overlapOnly && clip) return clipRange(clip);
  const days = DATE_CHOICES.find((c) => c.id === date)?.days ?? 0;
  return { after: days ? now - days * DAY : 0, before: 0 };
}

export function shownActivities(list: readonly PickerActivity[], f: PickerFilters, clip: Span | null): PickerActivity[] {
  const needle = f.text.trim().toLowerCase();
  const kept = list.filter((a) =>
    sportMatches(f.sport, a.sport_type) && distanceMatches(f.distance, a.distance) && hasMatches(f.has, a)
    && (!needle || String(a.name ?? '').toLowerCase().includes(needle))
    && (!(f.overlapOnly && clip) || overlapsClip(a, clip)));
  const date = (a: PickerActivity) => String(a.start_date ?? '');
  if (f.sort === 'longest') return kept.sort((a, b) => (b.distance ?? 0) - (a.distance ?? 0));
  if (f.sort === 'oldest') return kept.sort((a, b) => (date(a) < date(b) ? -1 : date(a) > date(b) ? 1 : 0));
  return kept.sort((a, b) => (date(a) < date(b) ? 1 : date(a) > date(b) ? -1 : 0));
}

export function filtersChanged(f: PickerFilters): boolean {
  return (Object.keys(DEFAULT_FILTERS) as (keyof PickerFilters)[]).some((k) => f[k] !== DEFAULT_FILTERS[k]);
}

export function emptyListText(loaded: number, f: PickerFilters, clip: Span | null): string {
  if (loaded > 0) return 'No activities match these filters.';
  if (f.overlapOnly && clip) return 'No activities overlap this clip.';
  if (f.date === 'all') return 'No activities on your Strava account yet.';
  const label = DATE_CHOICES.find((c) => c.id === f.date)?.label ?? '';
  return `No activities in the ${label.toLowerCase()}.`;
}

// The selection kept when it is still shown, else the first clip match, else the first.
export function keptSelection(selected: string | null, shown: readonly PickerActivity[], clip: Span | null): string | null {
  if (selected !== null && shown.some((a) => String(a.id) === selected)) return selected;
  const match = clip ? shown.find((a) => overlapsClip(a, clip)) : undefined;
  const first = match ?? shown[0];
  return first ? String(first.id) : null;
}

const CHANNEL_NAMES: [string, string][] = [['hr', 'heart rate'], ['power', 'power'], ['cadence', 'cadence'], ['temp', 'temperature']];

export function missingChannelsText(availableFields: readonly string[]): string | null {
  const missing = CHANNEL_NAMES.filter(([field]) => !availableFields.includes(field)).map(([, name]) => name);
  if (missing.length === 0) return null;
  const list = missing.length === 1 ? missing[0] : `${missing.slice(0, -1).join(', ')} and ${missing.at(-1)}`;
  return `${list} ${missing.length === 1 ? "wasn't" : "weren't"} recorded`;
}
