// The browser editor's list of the signed-in account's projects.
import { Trash2 } from 'lucide-react';
import { confirmDialog } from '../../app/dialogs';
import { errorText } from '../../app/commandTypes';
import { AppMark } from '../Marks';
import { deleteWebProject } from './webProjectStore';
import { type ListEntry, openFromList, reloadList, useWebProjects, webController } from './webProjects';
import { webUserId } from './webSession';

function savedDate(ms: number): string {
  return new Date(ms).toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' });
}

async function remove(p: ListEntry): Promise<void> {
  const account = webUserId();
  if (!account) return;
  if (!(await confirmDialog(`Delete “${p.name}” from this browser? This cannot be undone. Your media files will be kept.`))) return;
  try {
    await deleteWebProject(account, p.id);
  } catch (error) {
    useWebProjects.setState({ listError: errorText(error) });
  }
  reloadList();
}

export function WebProjectsList() {
  const { list, loading, busy, listError, error } = useWebProjects();
  const disabled = loading || busy;
  const alert = listError ?? error;
  return (
    <div className="web-projects">
      <header className="home-header">
        <a className="home-brand" href="/" aria-label="Tessaloom home"><AppMark /> <span className="brand">Tessaloom</span></a>
        <nav aria-label="Main navigation"><a href="/account">Account</a></nav>
      </header>
      <main className="home-main">
        <div className="home-titlebar">
          <div>
            <h1>Your projects</h1>
            <p className="note">Saved in this browser only. No cloud sync.</p>
          </div>
          <div className="home-tools" role="group" aria-label="Project actions">
            <button type="button" className="tl-btn is-primary" disabled={disabled} onClick={webController.newProject}>New project</button>
            <button type="button" className="tl-btn" disabled={disabled} aria-label="Import project" title="Import an .overlay.json project file"
              aria-describedby="web-import-hint" onClick={webController.openProject}>Import project</button>
            <span id="web-import-hint" className="sr-only">Import accepts .overlay.json files.</span>
          </div>
        </div>
        {alert ? (
          <div className="tl-alert" role="alert">
            <div className="tl-alert-text"><div className="tl-alert-title">{alert}</div></div>
            <button type="button" className="tl-btn" onClick={() => {
              useWebProjects.setState({ error: null });
              reloadList();
            }}>Try again</button>
          </div>
        ) : null}
        {busy ? <p className="note" role="status">Working on your project…</p> : null}
        {loading && !list ? (
          <div>
            <span className="sr-only" role="status">Loading projects…</span>
            <div className="web-grid" aria-hidden="true">{[0, 1, 2].map((i) => <div key={i} className="web-card is-placeholder" />)}</div>
          </div>
        ) : list && list.length === 0 ? (
          <div className="home-empty">
            <h2>No projects yet</h2>
            <p>Create a project with footage, telemetry and gauges.</p>
          </div>
        ) : list ? (
          <ul className="web-grid" aria-label="Saved projects">
            {list.map((p) => (
              <li key={p.id} className="web-card">
                <button type="button" className="web-card-open" aria-label={`Open ${p.name}`} disabled={disabled} onClick={() => openFromList(p.id)}>
                  <span className="card-name">{p.name}</span>
                  <span className="card-meta">{p.gaugeCount} {p.gaugeCount === 1 ? 'gauge' : 'gauges'}</span>
                  <span className="card-meta">{p.resolution.width} × {p.resolution.height}</span>
                  <span className="card-meta">{p.fps} fps</span>
                </button>
                <div className="web-card-foot">
                  <span className="card-when">Saved {savedDate(p.updatedAt)}</span>
                  <button type="button" className="tl-icon-btn is-danger" aria-label={`Delete ${p.name}`} title="Delete project" disabled={disabled}
                    onClick={() => void remove(p)}>
                    <Trash2 size={14} aria-hidden="true" />
                  </button>
                </div>
              </li>
            ))}
          </ul>
        ) : null}
      </main>
    </div>
  );
}
