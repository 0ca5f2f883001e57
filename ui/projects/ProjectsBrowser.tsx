// The projects home: the newest project large, the others as a grid or list.
import { Film, FolderOpen, LayoutGrid, List, Plus, Search } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { fileSrc } from '../app/dialogs';
import { MOD_KEY, shortcutsSuspended } from '../app/focus/typingTarget';
import { AccountButton } from '../app/frame/AccountButton';
import { useAppStore } from '../app/store';
import { AppMark, StravaMark } from './Marks';
import { ProjectMenu } from './ProjectMenu';
import { deleteFromHome, openFromHome, startFromStrava, startFromVideo, useHomeAlerts } from './homeActions';
import { fileName } from './naming';
import { newProject, revealProject, revealProjectsDir, setProjectsView, useProjectsHome } from './projectsHome';
import { lengthText, relativeTime } from './relativeTime';
import type { ProjectSummary } from './summaries';

export function thumbnailSrc(p: ProjectSummary): string | null {
  return p.thumbnail ? `${fileSrc(p.thumbnail)}?v=${Math.round(p.mtimeMs)}` : null;
}

function Thumb({ p }: { p: ProjectSummary }) {
  const src = thumbnailSrc(p);
  const [failed, setFailed] = useState(false);
  if (!src || failed) return <div className="thumb-empty"><Film size={22} aria-hidden="true" /></div>;
  return <img className={`thumb-img${p.videoMissing ? ' is-missing' : ''}`} src={src} alt="" onError={() => setFailed(true)} draggable={false} />;
}

function SourceBadge({ p }: { p: ProjectSummary }) {
  if (!p.hasActivity) return null;
  if (p.strava) return <span className="source-badge is-strava"><StravaMark size={11} /> Strava</span>;
  return p.ext ? <span className="source-badge">{p.ext}</span> : null;
}

function LastEdited({ p, now }: { p: ProjectSummary; now: number }) {
  return (
    <section className="last-edited" aria-label="Last edited project">
      <button type="button" className="last-thumb" aria-label={`Open ${p.name}`} onClick={() => void openFromHome(p.file)}>
        <Thumb p={p} />
      </button>
      <div className="last-info">
        <div className="last-when">Last edited {relativeTime(p.mtimeMs, now)}</div>
        <h2 className="last-name">{p.name}</h2>
        <dl className="last-details">
          {p.hasActivity ? (<><dt>Activity</dt><dd><SourceBadge p={p} /> {p.meta}</dd></>) : null}
          <dt>Video</dt>
          <dd>{p.video ? fileName(p.video) : 'None'}{p.videoMissing ? <span className="missing-tag">Video missing</span> : null}</dd>
          <dt>Length</dt><dd>{lengthText(p.duration)}</dd>
          <dt>Output</dt><dd>{p.output}</dd>
        </dl>
        <div className="last-actions">
          <button type="button" className="tl-btn is-primary" onClick={() => void openFromHome(p.file)}>Open project</button>
          <button type="button" className="tl-btn" onClick={() => void revealProject(p)}>Show in folder</button>
        </div>
      </div>
    </section>
  );
}

function Card({ p, now }: { p: ProjectSummary; now: number }) {
  return (
    <li className="project-card">
      <button type="button" className="card-open" aria-label={`Open ${p.name}`} onClick={() => void openFromHome(p.file)}>
        <div className="card-thumb">
          <Thumb p={p} />
          <span className="card-badge"><SourceBadge p={p} /></span>
          {p.videoMissing ? <span className="card-missing">Video missing</span> : null}
          <span className="card-length">{lengthText(p.duration)}</span>
        </div>
      </button>
      <div className="card-foot">
        <div className="card-text">
          <div className="card-name" title={p.name}>{p.name}</div>
          <div className="card-meta">{p.meta}</div>
          <div className="card-when">{relativeTime(p.mtimeMs, now)}</div>
        </div>
        <ProjectMenu name={p.name} onReveal={() => void revealProject(p)} onDelete={() => void deleteFromHome(p)} />
      </div>
    </li>
  );
}

function Rows({ list, now }: { list: ProjectSummary[]; now: number }) {
  return (
    <table className="project-rows">
      <thead>
        <tr><th aria-label="Thumbnail" /><th>Name</th><th>Activity data</th><th>Length</th><th>Edited</th><th aria-label="Actions" /></tr>
      </thead>
      <tbody>
        {list.map((p) => (
          <tr key={p.file} onDoubleClick={() => void openFromHome(p.file)}>
            <td className="row-thumb">
              <button type="button" aria-label={`Open ${p.name}`} onClick={() => void openFromHome(p.file)}><Thumb p={p} /></button>
            </td>
            <td><div className="row-name">{p.name}</div>{p.videoMissing ? <div className="missing-tag">Video missing</div> : null}</td>
            <td><SourceBadge p={p} /> {p.meta}</td>
            <td>{lengthText(p.duration)}</td>
            <td>{relativeTime(p.mtimeMs, now)}</td>
            <td><ProjectMenu name={p.name} onReveal={() => void revealProject(p)} onDelete={() => void deleteFromHome(p)} /></td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function FirstProject() {
  return (
    <section className="first-project">
      <h2>Start your first project</h2>
      <div className="first-cards">
        <div className="first-card">
          <h3>From a video</h3>
          <p>Drop a video or a GPX / FIT file anywhere in this window.</p>
          <button type="button" className="tl-btn is-primary" onClick={startFromVideo}>Choose video…</button>
        </div>
        <div className="first-card">
          <h3>From Strava</h3>
          <p>Pick a ride or run and sync it to your footage.</p>
          <button type="button" className="tl-btn" onClick={startFromStrava}>Choose activity</button>
        </div>
      </div>
    </section>
  );
}

function useHomeKeys(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || e.repeat) return;
      if (shortcutsSuspended(useAppStore.getState())) return;
      const key = e.key.toLowerCase();
      if (key === 'o') {
        e.preventDefault();
        void openFromHome();
      } else if (key === 'n') {
        e.preventDefault();
        newProject();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

export function ProjectsBrowser({ onShortcuts }: { onShortcuts: () => void }) {
  const { items, view, dir } = useProjectsHome();
  const error = useHomeAlerts((s) => s.error);
  const [query, setQuery] = useState('');
  const now = Date.now();
  useHomeKeys();
  const q = query.trim().toLowerCase();
  const matches = useMemo(() => (items ?? []).filter((p) => p.name.toLowerCase().includes(q)), [items, q]);
  const searching = q !== '';
  const [latest, ...rest] = items ?? [];
  const shown = searching ? matches : rest;

  return (
    <div className="projects-home">
      <header className="home-header">
        <div className="home-brand"><AppMark /> <span className="brand">Tessaloom</span></div>
        <AccountButton onShortcuts={onShortcuts} />
      </header>
      <main className="home-main">
        <div className="home-titlebar">
          <h1>Projects {items && items.length > 0 ? <span className="home-count">{items.length}</span> : null}</h1>
          <div className="home-tools">
            {items && items.length > 0 ? (
              <label className="home-search">
                <Search size={14} aria-hidden="true" />
                <input className="tl-input" type="search" aria-label="Search projects" placeholder="Search" value={query}
                  onChange={(e) => setQuery(e.target.value)} />
              </label>
            ) : null}
            <button type="button" className="tl-btn" title={`Open project (${MOD_KEY}O)`} onClick={() => void openFromHome()}>
              <FolderOpen size={14} aria-hidden="true" /> Open…
            </button>
            <button type="button" className="tl-btn is-primary" title={`New project (${MOD_KEY}N)`} onClick={newProject}>
              <Plus size={14} aria-hidden="true" /> New project
            </button>
          </div>
        </div>
        {error ? (
          <div className="tl-alert" role="alert">
            <div className="tl-alert-text"><div className="tl-alert-title">{error}</div></div>
            <button type="button" className="tl-icon-btn" aria-label="Dismiss" onClick={() => useHomeAlerts.setState({ error: null })}>×</button>
          </div>
        ) : null}
        {items === null ? (
          <p className="home-loading">Loading projects…</p>
        ) : items.length === 0 ? (
          <FirstProject />
        ) : searching && matches.length === 0 ? (
          <p className="home-empty">No projects match “{query.trim()}”.</p>
        ) : (
          <>
            {!searching && latest ? <LastEdited p={latest} now={now} /> : null}
            {shown.length > 0 ? (
              <section className="home-earlier">
                <div className="earlier-head">
                  <h2>{searching ? 'Results' : 'Earlier'}</h2>
                  <div className="view-switch" role="group" aria-label="View">
                    <button type="button" className="tl-icon-btn" aria-label="Grid view" aria-pressed={view === 'grid'} onClick={() => setProjectsView('grid')}>
                      <LayoutGrid size={14} aria-hidden="true" />
                    </button>
                    <button type="button" className="tl-icon-btn" aria-label="List view" aria-pressed={view === 'list'} onClick={() => setProjectsView('list')}>
                      <List size={14} aria-hidden="true" />
                    </button>
                  </div>
                </div>
                {view === 'grid' ? (
                  <ul className="project-grid">{shown.map((p) => <Card key={p.file} p={p} now={now} />)}</ul>
                ) : (
                  <Rows list={shown} now={now} />
                )}
              </section>
            ) : null}
          </>
        )}
      </main>
      <footer className="home-footer">
        {dir ? <button type="button" className="home-dir" title="Show the projects folder" onClick={() => void revealProjectsDir()}>{dir}</button> : null}
      </footer>
    </div>
  );
}
