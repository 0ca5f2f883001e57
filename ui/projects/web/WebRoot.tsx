// The browser editor's root: the signed-in account's list, or the editor
// with one of its projects open.
import { X } from 'lucide-react';
import { useEffect } from 'react';
import { AppShell } from '../../app/frame/AppShell';
import { WebProjectsList } from './WebProjectsList';
import { retrySave, startWebProjects, useWebProjects, webController } from './webProjects';
import { useWebSession } from './webSession';

function MessageBar() {
  const { error, notice } = useWebProjects();
  const dismiss = (
    <button type="button" className="tl-icon-btn" aria-label="Dismiss project message"
      onClick={() => useWebProjects.setState({ error: null, notice: null })}>
      <X size={12} aria-hidden="true" />
    </button>
  );
  if (error) {
    return (
      <div className="web-message is-error" role="alert">
        <span>{error}</span>
        <button type="button" className="tl-btn" onClick={retrySave}>Retry save</button>
        {dismiss}
      </div>
    );
  }
  return notice ? <div className="web-message" role="status"><span>{notice}</span>{dismiss}</div> : null;
}

export function WebRoot() {
  const userId = useWebSession((s) => s.userId);
  const open = useWebProjects((s) => s.open);
  const busy = useWebProjects((s) => s.busy);
  useEffect(() => (userId ? startWebProjects() : undefined), [userId !== null]);
  if (!userId) return <AppShell />;
  if (open) {
    return (
      <>
        <MessageBar />
        {busy ? <p className="sr-only" role="status">Opening or saving your project…</p> : null}
        <div className="web-editor" inert={busy || undefined}>
          <AppShell webProjects={webController} />
        </div>
      </>
    );
  }
  return <WebProjectsList />;
}
