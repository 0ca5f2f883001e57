// The selected activity: when and where, its main figures, the part the clip
// covers and the gauges it can drive.
import { ExternalLink } from 'lucide-react';
import { useMemo } from 'react';
import {
  formatDistanceShort, formatElapsed, formatElevation, formatLongDate, formatTimeOfDay, trackTimeZone,
} from '../../../app/account/stravaFormat';
import { openUrl } from '../../../app/dialogs';
import { useAppStore } from '../../../app/store';
import { type Span, matchStartTimes } from '../../../telemetry/sync';
import type { Source, Track } from '../../../telemetry/track';
import { activityUrl } from '../stravaLinks';
import { startDateUnix } from '../stravaTrack';
import { GaugePreviews, PreviewPlaceholders } from './GaugePreviews';
import { missingChannelsText, type PickerActivity } from './pickerFilters';
import { RouteMap } from './RouteShapes';
import type { TrackLoad } from './usePickerData';

// The stretch of the Track (its own seconds) that the clip shows, or null.
export function clipCoverage(track: Track, clip: Span | null, projectDuration: number): { from: number; to: number; offset: number } | null {
  if (!clip || typeof track.startUnix !== 'number') return null;
  const sync = matchStartTimes(clip, { start: track.startUnix, dur: track.duration });
  if (!sync) return null;
  const from = Math.max(0, -sync.offsetSec);
  const to = Math.min(track.duration, -sync.offsetSec + (projectDuration > 0 ? projectDuration : clip.dur));
  return to > from ? { from, to, offset: sync.offsetSec } : null;
}

function headline(a: PickerActivity, imperial: boolean): { label: string; value: string } {
  if (typeof a.average_watts === 'number') return { label: 'Avg power', value: `${Math.round(a.average_watts)} W` };
  if (typeof a.average_heartrate === 'number') return { label: 'Avg heart rate', value: `${Math.round(a.average_heartrate)} bpm` };
  const speed = a.average_speed ?? 0;
  return { label: 'Avg speed', value: imperial ? `${(speed * 2.23694).toFixed(1)} mph` : `${(speed * 3.6).toFixed(1)} km/h` };
}

export function previewCaption(time: number, inClip: boolean, availableFields: readonly string[]): string {
  const missing = missingChannelsText(availableFields);
  return `Preview at ${formatElapsed(time)} ${inClip ? 'in your clip' : 'on this activity'}${missing ? ` · ${missing}` : ''}`;
}

export function ActivityDetail({ activity, load, clip }: { activity: PickerActivity; load: TrackLoad | null; clip: Span | null }) {
  const imperial = useAppStore((s) => s.project.unitSystem === 'imperial');
  const projectDuration = useAppStore((s) => s.duration);
  const zone = trackTimeZone(activity);
  const start = startDateUnix(activity.start_date);
  const track = load?.track ?? null;
  const covered = track ? clipCoverage(track, clip, projectDuration) : null;
  const source = useMemo<Source | null>(
    () => (track ? { id: `strava-preview-${activity.id}`, filePath: '', track, offsetSec: 0, stretch: 1 } : null),
    [track, activity.id],
  );
  const previewTime = covered ? (covered.from + covered.to) / 2 : (track?.duration ?? 0) / 2;
  const figure = headline(activity, imperial);
  const clock = (trackTime: number) => (track?.startUnix !== undefined ? formatTimeOfDay(track.startUnix + trackTime, zone) : '');
  return (
    <section className="strava-detail" aria-label="Activity details">
      <h3>{activity.name}</h3>
      {start !== null ? (
        <p className="note">
          {formatLongDate(start, zone)} · {formatTimeOfDay(start, zone)} to {formatTimeOfDay(start + (activity.elapsed_time ?? 0), zone)}
        </p>
      ) : null}
      <button type="button" className="link-btn" onClick={() => void openUrl(activityUrl(activity.id)).catch(() => undefined)}>
        View on Strava <ExternalLink size={12} aria-hidden="true" />
      </button>
      <RouteMap track={track} polyline={activity.polyline} covered={covered && [covered.from, covered.to]} />
      {covered ? (
        <p className="note">Part covered by your clip ({clock(covered.from)} to {clock(covered.to)})</p>
      ) : clip && track ? <p className="note">Your clip doesn't overlap this activity</p> : null}
      <dl className="strava-figures">
        <div><dt>Distance</dt><dd>{formatDistanceShort(activity.distance ?? 0, imperial)}</dd></div>
        <div><dt>Moving time</dt><dd>{formatElapsed(activity.moving_time ?? 0)}</dd></div>
        <div><dt>Elevation</dt><dd>{formatElevation(activity.total_elevation_gain ?? 0, imperial)}</dd></div>
        <div><dt>{figure.label}</dt><dd>{figure.value}</dd></div>
      </dl>
      <h4>Gauges this activity can drive</h4>
      {load?.error ? (
        <div className="tl-alert" role="alert">{load.error}</div>
      ) : source ? (
        <>
          <GaugePreviews source={source} time={previewTime} />
          <p className="note">{previewCaption(covered ? previewTime + covered.offset : previewTime, !!covered, source.track.availableFields)}</p>
        </>
      ) : <PreviewPlaceholders />}
    </section>
  );
}
