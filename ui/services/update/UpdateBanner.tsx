import { useEffect } from 'react';
import { isWeb } from '../../app/platform';
import { useAppStore } from '../../app/store';
import { dismissUpdate, installUpdate, restartToUpdate, startUpdateChecks, useUpdate } from './updates';
import './updateBanner.css';

export function UpdateBanner() {
  const { update, dismissed, progress, error, installed } = useUpdate();
  const exporting = useAppStore((s) => s.exporting.active);
  useEffect(() => (isWeb ? undefined : startUpdateChecks()), []);
  if (isWeb || !update || dismissed) return null;
  const installing = progress !== null;
  const label = installing
    ? progress > 0 ? `Installing ${progress}%` : 'Installing…'
    : installed ? 'Restart to update' : 'Install and restart';
  return (
    <div className="update-banner" role="status">
      <svg width="14" height="14" viewBox="0 0 16 16" aria-hidden="true">
        <path d="M8 2v8M4.5 6.5 8 10l3.5-3.5M3 13h10" stroke="currentColor" strokeWidth="1.6" fill="none" strokeLinecap="round" />
      </svg>
      <span>
        <b>Tessaloom {update.version}</b> is available
        {error ? <span className="update-error"> · Update failed: {error}</span> : null}
      </span>
      <button type="button" className="tl-btn is-primary" disabled={installing || exporting}
        title={exporting ? 'Wait for the export to finish' : undefined}
        onClick={() => void (installed ? restartToUpdate() : installUpdate())}>
        {label}
      </button>
      {!installing && !installed ? (
        <button type="button" className="tl-btn" title="Dismiss" onClick={dismissUpdate}>Dismiss update</button>
      ) : null}
    </div>
  );
}
