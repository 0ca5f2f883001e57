// A season's totals, month bars, routes and best activities over [from, to).
import { RECAP_MIN_FASTEST_SEC } from './recapConstants';
import type { ActivitySummary, SeasonStats } from './recapTypes';

function monthOf(unix: number): { year: number; month: number } {
  const d = new Date(unix * 1000);
  return { year: d.getFullYear(), month: d.getMonth() };
}

export function seasonStats(summaries: Iterable<ActivitySummary>, from: number, to: number): SeasonStats {
  const first = monthOf(from);
  const index = (unix: number) => {
    const m = monthOf(unix);
    return (m.year - first.year) * 12 + (m.month - first.month);
  };
  const months = new Array<number>(Math.max(1, index(to - 1) + 1)).fill(0);
  const stats: SeasonStats = {
    count: 0, distance: 0, movingTime: 0, elevGain: 0, months, firstMonth: first.month, routes: [],
    longest: null, biggestClimb: null, fastest: null,
  };
  for (const s of summaries) {
    const start = s.startUnix;
    if (typeof start !== 'number' || !Number.isFinite(start) || start < from || start >= to) continue;
    stats.count++;
    stats.distance += s.distance;
    stats.movingTime += s.movingTime;
    stats.elevGain += s.elevGain;
    const m = index(start);
    if (m >= 0 && m < months.length) months[m] += s.distance;
    if (s.route.length >= 4) stats.routes.push(s.route);
    if (!stats.longest || s.distance > stats.longest.distance) stats.longest = s;
    if (!stats.biggestClimb || s.elevGain > stats.biggestClimb.elevGain) stats.biggestClimb = s;
    if (s.movingTime >= RECAP_MIN_FASTEST_SEC && (!stats.fastest || s.avgSpeed > stats.fastest.avgSpeed)) stats.fastest = s;
  }
  return stats;
}

// Local midnight of a yyyy-mm-dd date, days added; null for text that is no date.
export function dayStartUnix(date: string, addDays = 0): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]) + addDays);
  const unix = d.getTime() / 1000;
  return Number.isFinite(unix) ? unix : null;
}

export function recapLabel(from: number, to: number): string {
  const a = new Date(from * 1000).getFullYear();
  const b = new Date((to - 1) * 1000).getFullYear();
  return a === b ? String(a) : `${a}–${b}`;
}
