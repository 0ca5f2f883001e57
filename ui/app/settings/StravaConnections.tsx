import { Loader2, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import {
  type SavedActivity, accountServices, refreshStravaStatus, useStrava, useStravaPrefs,
} from '../account/accountServices';
import { isWeb } from '../platform';
import { useAppStore } from '../store';
import { formatActivityDate, formatDistanceShort } from '../account/stravaFormat';
import { StravaBadge } from '../../projects/Marks';
import { LinkSwitch } from './LinkSwitch';
import { useSettingsDialog } from './settingsStore';

export const SITE_ADDRESS = 'tessaloom.app';

export function savedCountLine(count: number): string {
  if (count === 0) return 'Activities you import are saved to your account.';
  return `${count} Strava ${count === 1 ? 'activity' : 'activities'} saved to your account.`;
}

function linkedPlace(from: string | null | undefined): string {
  if (from === 'desktop') return 'in the desktop app';
  if (from === 'web') return 'in the web editor';
  if (from === 'site') return `on ${SITE_ADDRESS}`;
  return '';
}

export function StravaConnections() {
  const { status, error } = useStrava();
  const prefs = useStravaPrefs();
  const imperial = useAppStore((s) => s.project.unitSystem === 'imperial');
  const [unlinking, setUnlinking] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [saved, setSaved] = useState<SavedActivity[] | null>(null);
  const [browsing, setBrowsing] = useState(false);
  const count = status?.saved_count ?? 0;
  useEffect(() => {
    if (!status?.linked) return;
    accountServices.listSaved().then(setSaved).catch(() => setSaved(null));
  }, [status?.linked, count]);

  if (!status) {
    return error ? <div className="tl-alert" role="alert">{error}</div>
      : <div className="note"><Loader2 size={12} className="spin" aria-hidden="true" /> Checking your Strava link…</div>;
  }
  const place = linkedPlace(status.linked_from);
  const date = status.linked_at ? new Date(status.linked_at * 1000).toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' }) : null;
  return (
    <div className="strava">
      <div className="strava-card">
        <StravaBadge size={28} />
        <div>
          <strong>Strava</strong>
          <p className="note">
            {status.linked && status.athlete
              ? `${status.athlete.name} · linked ${place}${date ? `, ${date}` : ''}`
              : status.linked ? '' : 'Pick rides straight from Strava in the editor.'}
          </p>
        </div>
        {status.linked ? (
          <>
            <span className="connected"><span className="dot" /> Connected</span>
            <button type="button" className="tl-btn" disabled={unlinking} onClick={async () => {
              setFailure(null);
              setUnlinking(true);
              try {
                await accountServices.disconnectStrava();
                await refreshStravaStatus();
              } catch (e) {
                setFailure(e instanceof Error ? e.message : String(e));
              } finally {
                setUnlinking(false);
              }
            }}>{unlinking ? 'Unlinking…' : 'Unlink'}</button>
          </>
        ) : (
          <button type="button" className="tl-btn is-strava" onClick={() => {
            useSettingsDialog.getState().setOpen(false);
            accountServices.openStravaPicker();
            void refreshStravaStatus();
          }}>Connect with Strava</button>
        )}
      </div>
      {failure ? <div className="tl-alert" role="alert">{failure}</div> : null}
      {status.linked ? (
        <>
          <div className="chips">
            <span className="chip">{isWeb ? 'This browser' : 'This computer'}</span>
            <span className="chip">Web editor</span>
            <span className="chip">{SITE_ADDRESS} account</span>
          </div>
          <div className="switch-row">
            <div><strong>Suggest a match when I add a clip</strong><p className="note">Look for a Strava activity from the same time and offer it.</p></div>
            <LinkSwitch on={prefs.suggest} label="Suggest a match when I add a clip" onChange={(v) => prefs.set({ suggest: v })} />
          </div>
          {!isWeb ? (
            <div className="switch-row">
              <div><strong>Use Strava for folder-watch drafts</strong><p className="note">New clips in your watched folder get a draft with their ride attached.</p></div>
              <LinkSwitch on={prefs.watch} label="Use Strava for folder-watch drafts" onChange={(v) => prefs.set({ watch: v })} />
            </div>
          ) : null}
          <div className="strava-card">
            <div>
              <strong>Saved activities</strong>
              <p className="note">{savedCountLine(count)}</p>
            </div>
            <button type="button" className="tl-btn" disabled={count === 0} onClick={() => setBrowsing(!browsing)}>{browsing ? 'Hide' : 'Browse'}</button>
          </div>
          {browsing && saved ? (
            <ul className="saved-list">
              {saved.map((a) => (
                <li key={a.activity_id}>
                  <span>{a.name}</span>
                  <span className="num">{formatDistanceShort(a.distance, imperial)}</span>
                  <span>{formatActivityDate(a.start_date)}</span>
                  <button type="button" className="tl-icon-btn" aria-label={`Remove ${a.name} from your account`} title="Remove from your account"
                    onClick={() => {
                      setSaved((list) => list?.filter((x) => x.activity_id !== a.activity_id) ?? null);
                      accountServices.removeSaved(a.activity_id).catch(() => undefined).finally(() => void refreshStravaStatus());
                    }}>
                    <X size={12} aria-hidden="true" />
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
        </>
      ) : null}
    </div>
  );
}
