// The data panel's texts built from tracks and sources.
import type { Gauge, Source } from '../../app/store';
import type { Activity } from '../../telemetry/activity';
import { formatDuration, formatLapTime } from '../../telemetry/format';
import type { Track } from '../../telemetry/track';
import { baseName } from '../../app/pathName';

export const ACTIVITY_LABELS: Readonly<Record<Activity, string>> = {
  walker: 'Walking / Hiking', runner: 'Running', cyclist: 'Cycling', carMoto: 'Driving (car / moto)',
};

// The display-channel labels the field chips show.
const CHIP_LABELS: Readonly<Record<string, string>> = {
  ele: 'Altitude', speed: 'Speed', distance: 'Distance', calories: 'Calories Burned', steps: 'Steps Taken',
  hr: 'Heart Rate', cadence: 'Cadence', power: 'Power', temp: 'Temperature', grade: 'Slope', gforce: 'G-Force',
  lean: 'Lean Angle', heading: 'Heading', rpm: 'RPM', throttle: 'Throttle', brake: 'Brake', gear: 'Gear',
  lapIndex: 'Lap', lapTime: 'Lap Time', deltaToBest: 'Delta to Best',
  lateralG: 'Accel (Lateral)', longitudinalG: 'Accel (Longitudinal)', accel: 'Accelerometer', gyro: 'Gyroscope',
};

export function fieldChips(fields: readonly string[]): string[] {
  const out: string[] = [];
  for (const f of fields) {
    const label = f === 'lat' || f === 'lon' ? 'GPS' : (CHIP_LABELS[f] ?? f);
    if (!out.includes(label)) out.push(label);
  }
  return out;
}

export function sourceName(source: Source): string {
  return source.track?.name || baseName(source.filePath);
}

function kindText(kind: string): string {
  if (kind === 'gpmf') return 'GoPro';
  if (kind === 'strava') return 'Strava';
  return kind.toUpperCase();
}

export function formatDistanceShort(metres: number, imperial: boolean): string {
  return imperial ? `${(metres / 1609.344).toFixed(1)} mi` : `${(metres / 1000).toFixed(1)} km`;
}

export function formatStartTime(unix: number, utcOffsetMin?: number): string {
  const options: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' };
  if (typeof utcOffsetMin === 'number') {
    return new Date((unix + utcOffsetMin * 60) * 1000).toLocaleString(undefined, { ...options, timeZone: 'UTC' });
  }
  return new Date(unix * 1000).toLocaleString(undefined, options);
}

const UNFED_KINDS = new Set(['staticTitle', 'staticImage', 'text', 'image']);

export function gaugesFedBy(source: Source, sources: readonly Source[], gauges: readonly Gauge[]): number {
  const ids = new Set(sources.map((s) => s.id));
  return gauges.filter((g) => {
    if (UNFED_KINDS.has(g.kind)) return false;
    const fed = g.sourceId !== undefined && ids.has(g.sourceId) ? g.sourceId : sources[0]?.id;
    return fed === source.id;
  }).length;
}

export function sourceSummary(source: Source, opts: { imperial: boolean; sources: readonly Source[]; gauges: readonly Gauge[]; utcOffsetMin?: number }): string {
  const t: Track = source.track;
  const parts = [kindText(String(t.source))];
  const distance = t.stats?.find((s) => s.field === 'distance')?.max;
  if (typeof distance === 'number' && distance > 0) parts.push(formatDistanceShort(distance, opts.imperial));
  parts.push(formatDuration(t.duration));
  if (typeof t.startUnix === 'number') parts.push(formatStartTime(t.startUnix, opts.utcOffsetMin));
  let text = parts.join(' · ');
  if (t.source === 'gpx' && typeof t.startUnix !== 'number' && t.samples.length > 0) text += ' · no timestamps';
  if (opts.sources.length > 1) {
    const n = gaugesFedBy(source, opts.sources, opts.gauges);
    text += ` · feeds ${n} ${n === 1 ? 'gauge' : 'gauges'}`;
  }
  return text;
}

export function formatClockGap(seconds: number): string {
  const s = Math.abs(seconds);
  if (s >= 2 * 86400) return `${Math.round(s / 86400)} days`;
  if (s >= 3600) return `${(s / 3600).toFixed(1)} h`;
  return `${Math.max(1, Math.round(s / 60))} min`;
}

export function formatSignedSeconds(seconds: number): string {
  return `${seconds >= 0 ? '+' : '−'}${Math.abs(seconds).toFixed(1)} s`;
}

export function suggestionButtonText(sync: { offsetSec: number; tzHours: number }): string {
  if (sync.tzHours === 0) return `Apply suggested sync (${formatSignedSeconds(sync.offsetSec)})`;
  return `Try ${sync.tzHours > 0 ? '−' : '+'}${Math.abs(sync.tzHours)} h (${formatSignedSeconds(sync.offsetSec)})`;
}

export function coverageLine(offset: number, stretch: number, trackDuration: number, videoLength: number, n: number): { text: string; warn: boolean } | null {
  if (!(videoLength > 0) || !(trackDuration > 0)) return null;
  const a = Math.max(0, offset);
  const b = Math.min(videoLength, offset + trackDuration * stretch);
  const x = b - a;
  if (x <= 0) {
    return { text: `Data doesn't overlap the video. Drag T${n} in the sync lanes, or use the buttons below.`, warn: true };
  }
  const from = (a - offset) / stretch;
  const to = (b - offset) / stretch;
  return {
    text: `Video shows ${formatDuration(from)}–${formatDuration(to)} of this ${formatDuration(trackDuration)} activity`,
    warn: x < videoLength / 2,
  };
}

export function noOverlapText(videoStart: number, trackStart: number): string {
  const gap = videoStart - trackStart;
  return `Timestamps don't overlap: the video was recorded ${formatClockGap(gap)} ${gap > 0 ? 'after' : 'before'} this activity started. Sync by hand above, or check it's the right file.`;
}

export function fitQuestion(trackDuration: number, projectDuration: number): string {
  const a = projectDuration / trackDuration;
  return `Fit ${formatDuration(trackDuration)} of data into ${formatDuration(projectDuration)} (${(1 / a).toFixed(1)}× speed)?`;
}

export function dataStartsText(offset: number, stretch: number): string {
  const sign = offset < 0 ? '−' : '';
  const scaled = stretch !== 1 ? ` · ${stretch.toFixed(2)}× time scale` : '';
  return `Data starts at ${sign}${formatDuration(Math.abs(offset))}${scaled}`;
}

export function lapsText(track: Track): string | null {
  const complete = (track.laps ?? []).filter((l) => l.isComplete);
  if (!track.laps?.length && !track.bounds) return null;
  if (complete.length === 0) return 'No laps found';
  const best = typeof track.bestLap === 'number' ? track.laps!.find((l) => l.index === track.bestLap) : undefined;
  return `${complete.length} laps${best ? ` · best ${formatLapTime(best.duration, 3)}` : ''}`;
}

// A Strava activity's track ignores a placed line, so none is offered for it.
export function offersStartFinish(source: Pick<Source, 'filePath' | 'track'>): boolean {
  return source.track.availableFields.includes('lat') && !source.filePath.startsWith('strava:');
}
