// One activity file boiled down, and a season of them over a date range.
import type { UnitSystem } from '../../telemetry/units';

export interface ActivitySummary {
  name: string;
  startUnix?: number;
  distance: number;
  movingTime: number;
  elevGain: number;
  avgSpeed: number;
  route: number[];
}

export interface SeasonStats {
  count: number;
  distance: number;
  movingTime: number;
  elevGain: number;
  months: number[];
  firstMonth: number;
  routes: number[][];
  longest: ActivitySummary | null;
  biggestClimb: ActivitySummary | null;
  fastest: ActivitySummary | null;
}

export interface RecapData {
  stats: SeasonStats;
  unitSystem: UnitSystem | string;
  label: string;
}
