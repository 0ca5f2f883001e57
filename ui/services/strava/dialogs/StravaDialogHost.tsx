// The one Strava dialog of the window: checking the link, linking, or the picker.
import { Loader2, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { STRAVA_MESSAGES } from '../stravaApi';
import { accountServices, useStrava } from '../../../app/account/accountServices';
import { onBackdropClick, useFocusTrap } from '../../../app/controls';
import { StravaActivityPicker } from '../picker/StravaActivityPicker';
import { StravaLinkDialog } from './StravaLinkDialog';
import './strava.css';

export const CHECKING_LINK = 'Checking your Strava link…';

function closeStravaDialog(): void {
  accountServices.cancelStravaConnect?.();
  useStrava.getState().open(null);
}

function Open() {
  const { status, loading, error } = useStrava();
  const dialog = useRef<HTMLDivElement>(null);
  useFocusTrap(dialog, closeStravaDialog);
  let body;
  if (!status) {
    body = (
      <div className="strava-checking" role="status">
        {loading || !error ? <Loader2 size={16} className="spin" aria-hidden="true" /> : null}
        <span>{error ?? CHECKING_LINK}</span>
      </div>
    );
  } else if (status.configured === false) {
    body = <div className="strava-checking" role="status">{STRAVA_MESSAGES.not_configured}</div>;
  } else if (status.linked) {
    body = <StravaActivityPicker onClose={closeStravaDialog} />;
  } else {
    body = <StravaLinkDialog onClose={closeStravaDialog} onLinked={() => useStrava.getState().open('picker')} />;
  }
  const picker = !!status && status.configured !== false && status.linked;
  return (
    <div className="backdrop" onClick={onBackdropClick(closeStravaDialog)}>
      <div ref={dialog} className={`dialog strava-dialog${picker ? ' is-picker' : ''}`} role="dialog" aria-modal="true"
        aria-labelledby={picker ? 'strava-picker-title' : status ? 'strava-dialog-title' : undefined} aria-label={status ? undefined : 'Strava'}>
        {body}
        {!status || status.configured === false ? (
          <button type="button" className="tl-icon-btn strava-close" aria-label="Close" onClick={closeStravaDialog}><X size={14} aria-hidden="true" /></button>
        ) : null}
      </div>
    </div>
  );
}

export function StravaDialogHost() {
  const dialog = useStrava((s) => s.dialog);
  const startPicker = useStrava((s) => s.startPicker);
  useEffect(() => {
    if (startPicker && dialog) closeStravaDialog();
  }, [startPicker, dialog]);
  return dialog && !startPicker ? <Open /> : null;
}
