// What the stage shows over a project without data or without gauges.
import { Activity, Bike, Car, Clapperboard, Footprints, PersonStanding } from 'lucide-react';
import { type ReactNode, useEffect, useState } from 'react';
import { accountServices, refreshStravaStatus, stravaReady, useStrava } from '../../app/account/accountServices';
import { useAppStore } from '../../app/store';
import type { Activity as ActivityKind } from '../../telemetry/activity';
import { applyProfileFrom } from '../profiles/applyProfile';
import { importTelemetry, importVideo } from '../importing/useImport';
import { selectActivityGuess } from '../importing/importState';

export const STARTER_ACTIVITIES: readonly { activity: ActivityKind; label: string; icon: ReactNode }[] = [
  { activity: 'runner', label: 'Running', icon: <Footprints size={18} aria-hidden="true" /> },
  { activity: 'walker', label: 'Walking', icon: <PersonStanding size={18} aria-hidden="true" /> },
  { activity: 'cyclist', label: 'Cycling', icon: <Bike size={18} aria-hidden="true" /> },
  { activity: 'carMoto', label: 'Driving', icon: <Car size={18} aria-hidden="true" /> },
];

function Choice({ title, body, footer, disabled, onClick, children }: {
  title: string; body?: string; footer: string; disabled?: boolean; onClick: () => void; children?: ReactNode;
}) {
  return (
    <button type="button" className="start-choice" onClick={onClick} aria-disabled={disabled || undefined} disabled={disabled}>
      <span className="start-choice-title">{title}</span>
      {body ? <span className="start-choice-body">{body}</span> : null}
      {children}
      <span className="start-choice-footer">{footer}</span>
    </button>
  );
}

export function EmptyCanvasStart() {
  const importing = useAppStore((s) => s.importing);
  const hasVideo = useAppStore((s) => !!s.project.videoPath);
  const strava = useStrava();
  const connected = !!strava.status && stravaReady();
  // "auto" shows the picker in the card as soon as Strava is linked; the
  // picker's way back leaves the three choices.
  const [mode, setMode] = useState<'auto' | 'options'>('auto');
  const Picker = accountServices.StravaPicker;
  const embedded = connected && mode === 'auto' && !!Picker;
  useEffect(() => {
    void refreshStravaStatus();
  }, []);
  useEffect(() => {
    if (!embedded) return;
    useStrava.setState({ startPicker: true });
    return () => useStrava.setState({ startPicker: false });
  }, [embedded]);
  if (embedded && Picker) {
    return (
      <div className="start-card is-picker" role="region" aria-label="Import from Strava">
        <Picker embedded onBack={() => setMode('options')} onClose={() => setMode('options')} />
      </div>
    );
  }
  return (
    <div className="start-card" role="region" aria-label="Start with your activity data">
      <h2>Start with your activity data</h2>
      <div className="start-choices">
        <Choice
          title="From Strava"
          body={connected ? 'Pick a ride from your linked account.' : 'Pick any ride from your account. Lines up with your clip on its own.'}
          footer={connected ? 'Back to Strava' : 'Connect Strava'}
          onClick={() => (connected && Picker ? setMode('auto') : accountServices.openStravaPicker())}
        />
        <Choice title="Activity file" footer="Choose file" disabled={importing} onClick={() => void importTelemetry()}>
          <span className="start-chips">{['.gpx', '.fit', '.vbo', '.csv'].map((c) => <span key={c} className="chip">{c}</span>)}</span>
        </Choice>
        <Choice
          title="GoPro video"
          body="Uses the GPS recorded inside the MP4. No extra file needed."
          footer="Choose video"
          disabled={importing}
          onClick={() => void importVideo()}
        />
      </div>
      {strava.error ? <p className="start-note" role="status">{strava.error}</p> : null}
      {!hasVideo ? (
        <div className="start-row">
          <button type="button" className="tl-btn" disabled={importing} onClick={() => void importVideo()}>
            <Clapperboard size={14} aria-hidden="true" /> Add video
          </button>
          <span>or drop files anywhere</span>
        </div>
      ) : null}
      <div className="start-steps">
        <span>1 · Add data</span><span>2 · Pick a layout</span><span>3 · Export</span>
      </div>
    </div>
  );
}

export function StarterLayouts() {
  const guess = useAppStore((s) => selectActivityGuess(s));
  const profiles = useAppStore((s) => s.profiles);
  const setActivePanel = useAppStore((s) => s.setActivePanel);
  return (
    <div className="start-card" role="region" aria-label="Pick a starting layout">
      <h2>Your data is loaded. Pick a starting layout</h2>
      <div className="start-choices">
        {STARTER_ACTIVITIES.map((entry) => {
          const profile = profiles.find((p) => p.builtin === true && p.activity === entry.activity);
          return (
            <button key={entry.activity} type="button" className="start-choice" disabled={!profile}
              onClick={() => profile && applyProfileFrom(profile, 'empty_state')}>
              {entry.icon}
              <span className="start-choice-title">{entry.label}</span>
              {guess?.activity === entry.activity ? <span className="badge">Suggested</span> : null}
            </button>
          );
        })}
      </div>
      <button type="button" className="link-btn" onClick={() => setActivePanel('gauges')}>or build your own in the Library →</button>
    </div>
  );
}

export function NoTelemetryPill() {
  const importing = useAppStore((s) => s.importing);
  return (
    <div className="stage-pill" role="status">
      <Activity size={14} aria-hidden="true" /> No telemetry — gauges show placeholders
      <button type="button" className="tl-btn" disabled={importing} onClick={() => void importTelemetry()}>Add data</button>
    </div>
  );
}

export function StartScreen() {
  const hasSources = useAppStore((s) => s.sources.length > 0);
  const hasGauges = useAppStore((s) => s.gauges.length > 0);
  if (!hasSources && !hasGauges) return <EmptyCanvasStart />;
  if (hasSources && !hasGauges) return <StarterLayouts />;
  if (!hasSources && hasGauges) return <NoTelemetryPill />;
  return null;
}
