// "Edited" times on the home, relative to now in the user's own calendar.
import { formatDuration } from '../telemetry/format';

export function relativeTime(ms: number, now: number = Date.now(), locale?: string): string {
  const then = new Date(ms);
  const today = new Date(now);
  const diff = now - ms;
  if (diff < 60_000) return 'just now';
  const sameDay = then.toDateString() === today.toDateString();
  if (sameDay) return diff < 3_600_000 ? `${Math.floor(diff / 60_000)} min ago` : `${Math.floor(diff / 3_600_000)} h ago`;
  const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1);
  if (then.toDateString() === yesterday.toDateString()) return 'Yesterday';
  const options: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric' };
  if (then.getFullYear() !== today.getFullYear()) options.year = 'numeric';
  return then.toLocaleDateString(locale, options);
}

// Rounded to whole seconds; "–" without a length.
export function lengthText(seconds: number): string {
  return seconds > 0 ? formatDuration(Math.round(seconds)) : '–';
}
