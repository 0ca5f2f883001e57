import { channelSeries } from './series';
import type { Track } from './track';

export type Activity = 'runner' | 'walker' | 'cyclist' | 'carMoto';

export const SPORT_ACTIVITY: Readonly<Record<string, Activity>> = {
  running: 'runner',
  walking: 'walker',
  hiking: 'walker',
  cycling: 'cyclist',
  e_biking: 'cyclist',
  motorcycling: 'carMoto',
  driving: 'carMoto',
};
export const GENERIC_SPORTS: ReadonlySet<string> = new Set(['generic', 'training', 'fitness_equipment', 'transition', 'all']);

const MOTOR_FIELDS = ['rpm', 'gear', 'throttle', 'brake'];

function finiteValues(series: Float64Array, keep: (v: number, i: number) => boolean): number[] {
  const out: number[] = [];
  for (let i = 0; i < series.length; i++) if (!Number.isNaN(series[i]) && keep(series[i], i)) out.push(series[i]);
  return out.sort((a, b) => a - b);
}

const at = (sorted: number[], q: number) => (sorted.length ? sorted[Math.floor(q * sorted.length)] : 0);

// Which kind of athlete recorded this, to pick a gauge profile.
export function guessActivity(track: Track): { activity: Activity; confident: boolean } | null {
  if (track.sport && !GENERIC_SPORTS.has(track.sport)) {
    const activity = SPORT_ACTIVITY[track.sport];
    return activity ? { activity, confident: true } : null;
  }
  const available = new Set(track.availableFields);
  const speedSeries = channelSeries(track, 'speed');
  const speeds = finiteValues(speedSeries, (v) => v > 0.5);
  const p50 = at(speeds, 0.5);
  const p85 = at(speeds, 0.85);
  const p95 = at(speeds, 0.95);
  let cadenceMedian: number | null = null;
  if (available.has('cadence')) {
    const cadence = finiteValues(channelSeries(track, 'cadence'), () => true);
    if (cadence.length) cadenceMedian = cadence[Math.floor(cadence.length / 2)];
  }
  const pedalling = cadenceMedian !== null && cadenceMedian >= 70 && cadenceMedian <= 110;
  const hasPower = available.has('power');

  if (MOTOR_FIELDS.some((f) => available.has(f))) return { activity: 'carMoto', confident: true };
  if (cadenceMedian !== null && cadenceMedian >= 140 && cadenceMedian <= 200) return { activity: 'runner', confident: true };
  if (speeds.length < 20) return hasPower ? { activity: 'cyclist', confident: true } : null;
  if ((hasPower || pedalling) && p85 >= 5.8) return { activity: 'cyclist', confident: true };
  if (pedalling) return { activity: 'runner', confident: false };
  if (available.has('grade')) {
    const grade = channelSeries(track, 'grade');
    const fast = finiteValues(grade, (_, i) => speedSeries[i] > 8);
    if (fast.length >= 20 && at(fast, 0.5) < -15) return null;
  }
  if (p95 >= 17.4) return { activity: 'carMoto', confident: p95 >= 19 || p85 >= 13 };
  const split = p85 > 3 * p50;
  const g = split ? p50 : p85;
  const activity: Activity = g <= 2.5 ? 'walker' : g <= 5.5 ? 'runner' : g <= 12 ? 'cyclist' : 'carMoto';
  const nearBorder = Math.abs(g - 2.5) < 0.4 || (g > 4.3 && g < 5.8) || (g >= 10 && g < 13);
  return { activity, confident: speeds.length >= 60 && !nearBorder && !split };
}
