// The data panel's "Drafts" section: the watched folder and its drafts.
import { Folder, Trash2, X } from 'lucide-react';
import { pickFolder } from '../../app/dialogs';
import { fileName } from '../naming';
import { openDraft, removeDraft } from './draftActions';
import { useDraftOpener } from './draftOpenContext';
import { clockShiftNote } from './draftTexts';
import { setWatchDir, useWatchFolder } from './watchStore';

function createdText(ms: number): string {
  return new Date(ms).toLocaleString(undefined, { dateStyle: 'short', timeStyle: 'short' });
}

export function DraftsPanel() {
  const onOpenDraft = useDraftOpener();
  const { dir, drafts, error, scanError, opening } = useWatchFolder();
  const pick = async () => {
    const picked = await pickFolder().catch(() => null);
    if (typeof picked === 'string') setWatchDir(picked);
  };
  return (
    <section className="data-section drafts" aria-label="Drafts">
      <h3>Drafts</h3>
      {dir ? (
        <div className="drafts-watching">
          <Folder size={12} aria-hidden="true" />
          <span title={dir}>Watching {fileName(dir) || dir}</span>
          <button type="button" className="tl-icon-btn" aria-label="Stop watching" title="Stop watching" onClick={() => setWatchDir(null)}>
            <X size={12} aria-hidden="true" />
          </button>
        </div>
      ) : (
        <button type="button" className="tl-btn" onClick={() => void pick()}>Watch folder for new activities…</button>
      )}
      <p className="note">New clips and .fit / .gpx files in this folder become ready-to-export drafts.</p>
      {scanError ? <p className="note is-error" role="status">{scanError}</p> : null}
      {error ? <p className="note is-error" role="alert">{error}</p> : null}
      {drafts.length > 0 ? (
        <ul className="draft-list">
          {drafts.map((d) => {
            const note = clockShiftNote(d.tzHours);
            return (
              <li key={d.id} className="draft-row">
                <div className="draft-text">
                  <div className="draft-name" title={d.activityPath}>{d.name}</div>
                  <div className="draft-video" title={(d.videoPath ?? 'No matching clip yet') + note}>
                    {d.videoPath ? fileName(d.videoPath) : 'no matching clip yet'}{note}
                  </div>
                  <div className="draft-when">{createdText(d.createdAt)}</div>
                </div>
                <button type="button" className="tl-btn" disabled={opening === d.id} onClick={() => void openDraft(d, onOpenDraft)}>
                  {opening === d.id ? 'Opening…' : 'Open'}
                </button>
                <button type="button" className="tl-icon-btn is-danger" aria-label="Delete draft" title="Delete draft" onClick={() => void removeDraft(d.id)}>
                  <Trash2 size={12} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ul>
      ) : null}
    </section>
  );
}
