// The left panel's "data" tab: the video, the sources, and every way of
// lining them up.
import { FilePlus, Loader2 } from 'lucide-react';
import { accountServices, useStrava } from '../../app/account/accountServices';
import { InlineAlert } from '../../app/controls';
import { useAppStore } from '../../app/store';
import { applyProfileFrom } from '../profiles/applyProfile';
import { parseFailureSummary } from '../importing/parseHints';
import { selectActivityGuess, selectGpmfScan } from '../importing/importState';
import { importTelemetry } from '../importing/useImport';
import { SourceCard } from './SourceCard';
import { VideoSection } from './VideoSection';
import { ACTIVITY_LABELS } from './dataTexts';
import { useVideoSpan } from './useVideoSpan';
import { DraftsPanel } from '../../projects/watch/DraftsPanel';

function ActivitySuggestion() {
  const guess = useAppStore((s) => selectActivityGuess(s));
  const hasSources = useAppStore((s) => s.sources.length > 0);
  const profiles = useAppStore((s) => s.profiles);
  const active = useAppStore((s) => s.activeProfileId);
  const hasGauges = useAppStore((s) => s.gauges.length > 0);
  if (!guess || !hasSources) return null;
  const profile = profiles.find((p) => p.builtin === true && p.activity === guess.activity);
  if (!profile || (profile.id === active && hasGauges)) return null;
  return (
    <div className="suggestion" role="group">
      <p>{guess.confident ? 'This looks like ' : 'Best guess: this looks like '}{ACTIVITY_LABELS[guess.activity]}. Apply the {profile.name} profile?</p>
      <div className="button-row">
        <button type="button" className="tl-btn is-accent" onClick={() => {
          applyProfileFrom(profile, 'suggested');
          useAppStore.setState({ activityGuess: null });
        }}>Apply</button>
        <button type="button" className="tl-btn" onClick={() => useAppStore.setState({ activityGuess: null })}>Dismiss</button>
      </div>
    </div>
  );
}

export function DataPanel() {
  const sources = useAppStore((s) => s.sources);
  const error = useAppStore((s) => s.importError);
  const importing = useAppStore((s) => s.importing);
  const scanning = useAppStore((s) => selectGpmfScan(s) === 'scanning');
  const hasVideo = useAppStore((s) => !!s.project.videoPath);
  const span = useVideoSpan();
  const stravaError = useStrava((s) => s.error);
  return (
    <div className="data-panel">
      <VideoSection />
      <section className="data-section" aria-label="Activity data">
        <h3>Activity data</h3>
        <div className="button-row">
          <button type="button" className="tl-btn" aria-label="Add activity data"
            title="GPX or FIT from a watch or bike computer, VBO / CSV from a track logger, or a GoPro MP4"
            disabled={importing} onClick={() => void importTelemetry()}>
            {importing && !scanning ? <Loader2 size={12} className="spin" aria-hidden="true" /> : <FilePlus size={12} aria-hidden="true" />} Add file
          </button>
          <button type="button" className="tl-btn" title="Pick an activity from your Strava account"
            onClick={() => accountServices.openStravaPicker()}>From Strava</button>
        </div>
        {stravaError ? <p className="note is-warn" role="status">{stravaError}</p> : null}
        {error ? (
          <InlineAlert title={`${error.hint ? "Didn't load" : "Couldn't read"} ${error.name}`}
            hint={error.hint ?? parseFailureSummary(error.name)} detail={error.message}
            onDismiss={() => useAppStore.setState({ importError: null })} />
        ) : null}
        <ActivitySuggestion />
        {sources.length === 0 && !error ? <p className="note">No activity data yet. Add a GPX or FIT file, or pick a ride from Strava.</p> : null}
        {sources.map((source, i) => <SourceCard key={source.id} source={source} index={i} span={span} />)}
        {sources.length > 0 && !hasVideo ? <p className="note">Load a video to line this data up with your footage.</p> : null}
      </section>
      <DraftsPanel />
    </div>
  );
}
