// Linking the account to Strava before the first import.
import { ArrowLeftRight, Loader2, Lock, X } from 'lucide-react';
import { useState } from 'react';
import { accountServices, useStrava } from '../../../app/account/accountServices';
import { errorText } from '../../../app/commandTypes';
import { SITE_ADDRESS } from '../../../app/settings/StravaConnections';
import { AppMark, StravaBadge, StravaMark } from '../../../projects/Marks';

export const NOT_LINKED_YET = "Strava wasn't linked. Try again when you're ready.";

export function StravaLinkDialog({ onClose, onLinked }: { onClose: () => void; onLinked: () => void }) {
  const connecting = useStrava((s) => s.connecting);
  const [error, setError] = useState<string | null>(null);
  const connect = async () => {
    setError(null);
    try {
      const linked = await accountServices.connectStrava!();
      if (linked) onLinked();
      else if (!useStrava.getState().status?.linked) setError(NOT_LINKED_YET);
    } catch (failure) {
      setError(errorText(failure));
    }
  };
  return (
    <div className="strava-link">
      <div className="strava-link-marks" aria-hidden="true">
        <AppMark size={40} /> <ArrowLeftRight size={18} /> <StravaBadge size={44} radius={10} />
      </div>
      <h2 id="strava-dialog-title">Bring in your rides from Strava</h2>
      <ol className="strava-steps">
        <li>Sign in to Strava in your browser and allow <strong>read access</strong>.</li>
        <li>Pick the ride or run that goes with this video.</li>
        <li>It syncs to your clip and is saved to your account, on every device.</li>
      </ol>
      {connecting ? (
        <div className="strava-connecting" role="status">
          <Loader2 size={14} className="spin" aria-hidden="true" /> Finish signing in to Strava in your browser…
          <button type="button" className="link-btn" onClick={() => accountServices.cancelStravaConnect?.()}>Cancel</button>
        </div>
      ) : (
        <button type="button" className="tl-btn is-strava strava-connect" autoFocus onClick={() => void connect()}>
          <StravaMark size={14} color="#fff" /> Connect with Strava
        </button>
      )}
      {error ? <p className="tl-alert" role="alert">{error}</p> : null}
      <p className="note strava-footnote">
        <Lock size={12} aria-hidden="true" /> Read-only. The link works in the desktop app, in the web editor and on {SITE_ADDRESS}.
      </p>
      <button type="button" className="tl-icon-btn strava-close" aria-label="Close" onClick={onClose}><X size={14} aria-hidden="true" /></button>
    </div>
  );
}
