// The display channels a gauge can show, their groups, and whether a Track
// can supply one.
import type { Track } from '../../telemetry/track';

export type ChannelGroup = 'Movement' | 'Fitness' | 'Motion' | 'Position' | 'Time';

export interface ChannelDef {
  id: string;
  label: string;
  baseUnit: string;
  derived: boolean;
  requires: readonly string[];
}

export function makeChannel(id: string, label: string, baseUnit: string, derived: boolean, requires: readonly string[]): ChannelDef {
  return { id, label, baseUnit, derived, requires };
}

const GROUPED: readonly [ChannelDef, ChannelGroup][] = [
  [makeChannel('speed', 'Speed', 'm/s', false, ['speed']), 'Movement'],
  [makeChannel('pace', 'Pace', 'm/s', true, ['speed']), 'Movement'],
  [makeChannel('distance', 'Distance', 'm', false, ['distance']), 'Movement'],
  [makeChannel('distanceHome', 'Distance Home', 'm', true, ['lat', 'lon']), 'Movement'],
  [makeChannel('ele', 'Altitude', 'm', false, ['ele']), 'Movement'],
  [makeChannel('elevGain', 'Elevation Gain', 'm', true, ['ele']), 'Movement'],
  [makeChannel('elevLoss', 'Elevation Loss', 'm', true, ['ele']), 'Movement'],
  [makeChannel('grade', 'Slope', '%', false, ['grade']), 'Movement'],
  [makeChannel('verticalSpeed', 'Vertical Speed', 'm/s', true, ['ele']), 'Movement'],
  [makeChannel('bearing', 'Bearing', 'deg', true, ['lat', 'lon']), 'Position'],
  [makeChannel('hr', 'Heart Rate', 'bpm', false, ['hr']), 'Fitness'],
  [makeChannel('calories', 'Calories Burned', 'kcal', false, ['calories']), 'Fitness'],
  [makeChannel('steps', 'Steps Taken', 'steps', false, ['steps']), 'Fitness'],
  [makeChannel('cadence', 'Cadence', 'rpm/spm', false, ['cadence']), 'Fitness'],
  [makeChannel('power', 'Power', 'W', false, ['power']), 'Fitness'],
  [makeChannel('temp', 'Temperature', '°C', false, ['temp']), 'Fitness'],
  [makeChannel('gforce', 'G-Force', 'g', false, ['gforce']), 'Motion'],
  [makeChannel('accelLongitudinal', 'Accel (Longitudinal)', 'g', true, ['speed']), 'Motion'],
  [makeChannel('accelLateral', 'Accel (Lateral)', 'g', true, ['speed', 'lat', 'lon']), 'Motion'],
  [makeChannel('accelX', 'Accel X', 'm/s²', false, ['accel']), 'Motion'],
  [makeChannel('accelY', 'Accel Y', 'm/s²', false, ['accel']), 'Motion'],
  [makeChannel('accelZ', 'Accel Z', 'm/s²', false, ['accel']), 'Motion'],
  [makeChannel('gyroX', 'Gyro X', 'rad/s', false, ['gyro']), 'Motion'],
  [makeChannel('gyroY', 'Gyro Y', 'rad/s', false, ['gyro']), 'Motion'],
  [makeChannel('gyroZ', 'Gyro Z', 'rad/s', false, ['gyro']), 'Motion'],
  [makeChannel('lean', 'Lean Angle', 'deg', false, ['lean']), 'Motion'],
  [makeChannel('lat', 'Latitude', 'deg', false, ['lat']), 'Position'],
  [makeChannel('lon', 'Longitude', 'deg', false, ['lon']), 'Position'],
  [makeChannel('time', 'Time', '', true, []), 'Time'],
  [makeChannel('heading', 'Heading', 'deg', false, ['heading']), 'Movement'],
  [makeChannel('rpm', 'RPM', 'rpm', false, ['rpm']), 'Movement'],
  [makeChannel('throttle', 'Throttle', '%', false, ['throttle']), 'Movement'],
  [makeChannel('brake', 'Brake', '', false, ['brake']), 'Movement'],
  [makeChannel('gear', 'Gear', '', false, ['gear']), 'Movement'],
  [makeChannel('lapIndex', 'Lap', '', false, ['lapIndex']), 'Movement'],
  [makeChannel('lapTime', 'Lap Time', 's', false, ['lapTime']), 'Movement'],
  [makeChannel('deltaToBest', 'Delta to Best', 's', false, ['deltaToBest']), 'Movement'],
];

export const CHANNELS: readonly ChannelDef[] = GROUPED.map(([c]) => c);
export const CHANNEL_GROUPS: readonly ChannelGroup[] = ['Movement', 'Fitness', 'Motion', 'Position', 'Time'];

const BY_ID = new Map(GROUPED.map(([c, group]) => [c.id, { def: c, group }]));

export function channelById(id: string): ChannelDef {
  return BY_ID.get(id)?.def ?? CHANNELS[0];
}

export function channelGroup(id: string): ChannelGroup {
  return BY_ID.get(id)?.group ?? 'Movement';
}

// Activity totals (FIT sessions) stand in for a counter the track lacks.
export function totalFor(track: Track | null | undefined, id: string): number | undefined {
  if (!track || (id !== 'calories' && id !== 'steps')) return undefined;
  if (Array.isArray(track.availableFields) && track.availableFields.includes(id)) return undefined;
  const total = track.totals?.[id];
  return typeof total === 'number' && Number.isFinite(total) && total >= 0 ? total : undefined;
}

export function totalAt(total: number, track: Track, trackTime: number, summaryMode?: string): number {
  if (!Number.isFinite(total)) return 0;
  if (summaryMode !== 'linear') return total;
  const samples = track.samples ?? [];
  const first = samples.length ? samples[0].t : 0;
  const last = samples.length ? samples[samples.length - 1].t : track.duration;
  const span = last - first;
  if (!(span > 0) || !Number.isFinite(span)) return 0;
  const f = (trackTime - first) / span;
  return total * (f >= 1 ? 1 : f > 0 ? f : 0);
}

export function channelAvailable(track: Track | null | undefined, id: string): boolean {
  const row = BY_ID.get(id);
  if (!row || !track) return false;
  const fields = Array.isArray(track.availableFields) ? track.availableFields : [];
  if (id === 'gforce' && !fields.includes('gforce')) return channelAvailable(track, 'accelLateral');
  if (totalFor(track, id) !== undefined) return true;
  return row.def.requires.every((f) => fields.includes(f));
}
