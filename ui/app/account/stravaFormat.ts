// How Strava activities read on screen: distances, climbs, times and dates,
// each date in the time zone the activity was recorded in.

export { formatDistanceShort } from '../../editor/data/dataTexts';

export function formatElevation(metres: number, imperial: boolean): string {
  return imperial ? `${Math.round(metres * 3.28084)} ft` : `${Math.round(metres)} m`;
}

export function formatElapsed(seconds: number): string {
  const total = Math.max(0, Math.round(seconds));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

// Strava writes zones as "(GMT+01:00) Europe/Paris".
export function trackTimeZone(activity: { timezone?: unknown }): string | undefined {
  if (typeof activity.timezone !== 'string') return undefined;
  const cut = activity.timezone.lastIndexOf(') ');
  const zone = cut >= 0 ? activity.timezone.slice(cut + 2) : activity.timezone;
  try {
    new Intl.DateTimeFormat(undefined, { timeZone: zone });
    return zone;
  } catch {
    return undefined;
  }
}

export function formatTimeOfDay(unix: number, timeZone?: string): string {
  return new Date(unix * 1000).toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone });
}

// The calendar day of an instant in a zone, as a comparable day number.
function dayNumber(date: Date, timeZone?: string): number {
  const parts = new Intl.DateTimeFormat('en-CA', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' }).formatToParts(date);
  const get = (type: string) => Number(parts.find((p) => p.type === type)?.value);
  return Date.UTC(get('year'), get('month') - 1, get('day')) / 86_400_000;
}

export function formatActivityDate(unix: number, timeZone?: string, now = new Date()): string {
  const date = new Date(unix * 1000);
  const diff = dayNumber(now, timeZone) - dayNumber(date, timeZone);
  if (diff === 0) return `Today, ${formatTimeOfDay(unix, timeZone)}`;
  if (diff === 1) return `Yesterday, ${formatTimeOfDay(unix, timeZone)}`;
  const year = new Intl.DateTimeFormat('en-CA', { timeZone, year: 'numeric' });
  const sameYear = year.format(date) === year.format(now);
  return date.toLocaleDateString(undefined, { weekday: 'short', month: 'short', day: 'numeric', timeZone, ...(sameYear ? {} : { year: 'numeric' }) });
}

export function formatLongDate(unix: number, timeZone?: string): string {
  return new Date(unix * 1000).toLocaleDateString(undefined, { weekday: 'long', month: 'short', day: 'numeric', year: 'numeric', timeZone });
}
