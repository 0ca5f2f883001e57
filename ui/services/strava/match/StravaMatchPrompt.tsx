// The offer of the Strava activity that overlaps the clip just added: import
// it synced to the clip, or let it go.
import { Loader2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useStrava, useStravaPrefs } from '../../../app/account/accountServices';
import { formatActivityDate, formatDistanceShort, formatElapsed, trackTimeZone } from '../../../app/account/stravaFormat';
import { useAppStore } from '../../../app/store';
import { useVideoSpan } from '../../../editor/data/useVideoSpan';
import { StravaBadge } from '../../../projects/Marks';
import { importToClip } from '../importToClip';
import { stravaPath } from '../stravaLinks';
import { startDateUnix } from '../stravaTrack';
import '../dialogs/strava.css';

export function StravaMatchPrompt() {
  const match = useStrava((s) => s.match);
  const suggest = useStravaPrefs((s) => s.suggest);
  const imperial = useAppStore((s) => s.project.unitSystem === 'imperial');
  const importing = useAppStore((s) => s.importing);
  const alreadyAdded = useAppStore((s) => !!match && s.sources.some((x) => x.filePath === stravaPath(match.id)));
  // The picker marks the same activity itself; one offer on screen is enough.
  const pickerShown = useStrava((s) => s.dialog === 'picker' || s.startPicker);
  const clip = useVideoSpan();
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => setError(null), [match]);
  if (!match || !suggest || alreadyAdded || pickerShown) return null;

  const start = startDateUnix(match.start_date);
  const details = [
    start !== null ? formatActivityDate(start, trackTimeZone(match)) : null,
    typeof match.distance === 'number' ? formatDistanceShort(match.distance, imperial) : null,
    typeof match.moving_time === 'number' ? formatElapsed(match.moving_time) : null,
  ].filter((bit) => bit !== null).join(' · ');

  const accept = async () => {
    setRunning(true);
    setError(null);
    const failure = await importToClip(match.id, clip);
    setRunning(false);
    if (failure === null) {
      if (useStrava.getState().match === match) useStrava.setState({ match: null });
    } else {
      setError(failure);
    }
  };

  return (
    <section className="strava-match" aria-labelledby="strava-match-title">
      <StravaBadge />
      <div className="strava-match-text">
        <h2 id="strava-match-title">This clip matches a Strava activity</h2>
        <span className="strava-match-name">{match.name ?? 'Strava activity'}</span>
        {details ? <span className="note">{details}</span> : null}
        {error ? <span className="tl-alert" role="alert">{error}</span> : null}
      </div>
      <div className="strava-match-actions">
        <button type="button" className="tl-btn is-primary" disabled={running || importing} onClick={() => void accept()}>
          {running ? <Loader2 size={12} className="spin" aria-hidden="true" /> : null}
          Import and sync to clip
        </button>
        <button type="button" className="tl-btn" disabled={running} onClick={() => useStrava.setState({ match: null })}>Not now</button>
      </div>
    </section>
  );
}
