// The one place for what lies outside a project: the projects folder and the
// Strava link.
import { X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { refreshStravaStatus } from '../account/accountServices';
import { onBackdropClick, useFocusTrap } from '../focus/focusTrap';
import { isWeb } from '../platform';
import { ProjectsFolderSettings } from '../../projects/ProjectsFolderSettings';
import { SITE_ADDRESS, StravaConnections } from './StravaConnections';
import { type SettingsSection, useSettingsDialog } from './settingsStore';

const SECTIONS: { id: SettingsSection; label: string }[] = isWeb
  ? [{ id: 'connections', label: 'Connections' }]
  : [{ id: 'projects', label: 'Projects' }, { id: 'connections', label: 'Connections' }];

function Open() {
  const { section, setOpen } = useSettingsDialog();
  const dialog = useRef<HTMLDivElement>(null);
  const close = () => setOpen(false);
  useFocusTrap(dialog, close);
  useEffect(() => {
    void refreshStravaStatus();
  }, []);
  const shown = isWeb ? 'connections' : section;
  return (
    <div className="backdrop settings-backdrop" onClick={onBackdropClick(close)}>
      <div ref={dialog} className="dialog settings-dialog" role="dialog" aria-modal="true" aria-labelledby="settings-title">
        <nav className="settings-nav" aria-label="Settings">
          <h2 id="settings-title">Settings</h2>
          {SECTIONS.map((s) => (
            <button key={s.id} type="button" className={`settings-nav-item${shown === s.id ? ' is-current' : ''}`}
              aria-current={shown === s.id ? 'page' : undefined} onClick={() => setOpen(true, s.id)}>{s.label}</button>
          ))}
        </nav>
        <div className="settings-body">
          <button type="button" className="tl-icon-btn settings-close" aria-label="Close settings" onClick={close}>
            <X size={14} aria-hidden="true" />
          </button>
          {shown === 'projects' ? (
            <ProjectsFolderSettings />
          ) : (
            <section>
              <h3>Connections</h3>
              <p className="note">Linked to your Tessaloom account, so they work in the desktop app, the web editor and on {SITE_ADDRESS}.</p>
              <StravaConnections />
              <p className="note">Unlinking here unlinks Strava everywhere you're signed in. Powered by Strava.</p>
            </section>
          )}
        </div>
      </div>
    </div>
  );
}

export function SettingsDialog() {
  const open = useSettingsDialog((s) => s.open);
  return open ? <Open /> : null;
}
