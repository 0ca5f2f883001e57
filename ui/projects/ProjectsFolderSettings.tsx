// The settings dialog's "Projects" section: change the projects folder and
// move the projects along, or leave them.
import { useEffect, useState } from 'react';
import { errorText } from '../app/commandTypes';
import { pickFolder } from '../app/dialogs';
import { normalizePath } from './naming';
import { changeProjectsDir, revealProjectsDir, useProjectsHome } from './projectsHome';
import { listProjectSummaries } from './summaries';

const projects = (n: number) => (n === 1 ? 'project' : 'projects');

export function ProjectsFolderSettings() {
  const dir = useProjectsHome((s) => s.dir);
  const [count, setCount] = useState<number | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  const [move, setMove] = useState(true);
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<{ text: string; error: boolean } | null>(null);

  useEffect(() => {
    if (!dir) return;
    let live = true;
    void listProjectSummaries(dir).then((list) => live && setCount(list.length));
    return () => {
      live = false;
    };
  }, [dir]);

  const apply = async (target: string, moving: boolean) => {
    setBusy(true);
    setOutcome(null);
    try {
      const moved = await changeProjectsDir(target, moving);
      setOutcome({ text: moving ? `Moved ${moved} ${projects(moved)} to ${target}` : `Projects are now kept in ${target}`, error: false });
      setPending(null);
    } catch (error) {
      setOutcome({ text: errorText(error), error: true });
    } finally {
      setBusy(false);
    }
  };

  const change = async () => {
    const picked = await pickFolder().catch(() => null);
    if (typeof picked !== 'string' || (dir && normalizePath(picked) === normalizePath(dir))) return;
    if (!count) return apply(picked, false);
    setMove(true);
    setPending(picked);
  };

  return (
    <section className="projects-settings">
      <h3>Projects</h3>
      <h4>Projects folder</h4>
      <div className="projects-settings-row">
        <code className="tl-selectable">{dir ?? '—'}</code>
        <button type="button" className="tl-btn" disabled={busy} onClick={() => void change()}>Change…</button>
        <button type="button" className="tl-btn" disabled={!dir} onClick={() => void revealProjectsDir()}>Show in folder</button>
      </div>
      {count !== null ? <p className="note">{count} {projects(count)} here. Videos and activity files stay where they are.</p> : null}
      {pending ? (
        <div className="folder-change" role="group" aria-labelledby="folder-changed">
          <h4 id="folder-changed">The folder changed</h4>
          <label className="folder-choice">
            <input type="radio" name="folder-move" checked={move} onChange={() => setMove(true)} />
            <span>Move {count} {projects(count ?? 0)} to the new folder<small>Videos and activity files stay where they are.</small></span>
          </label>
          <label className="folder-choice">
            <input type="radio" name="folder-move" checked={!move} onChange={() => setMove(false)} />
            <span>Leave them in the old folder<small>Home lists the new folder only.</small></span>
          </label>
          <p className="note">New folder: {pending}</p>
          <div className="folder-actions">
            <button type="button" className="tl-btn is-primary" disabled={busy} onClick={() => void apply(pending, move)}>{busy ? 'Applying…' : 'Apply'}</button>
            <button type="button" className="tl-btn" disabled={busy} onClick={() => setPending(null)}>Cancel</button>
          </div>
        </div>
      ) : null}
      {outcome ? <p className={outcome.error ? 'settings-error' : 'note'} role={outcome.error ? 'alert' : 'status'}>{outcome.text}</p> : null}
    </section>
  );
}
