import { Download, FilePlus, FolderOpen, LayoutGrid, Redo2, Save, Undo2, X } from 'lucide-react';
import { IconButton } from '../controls/IconButton';
import { MOD_KEY } from '../focus/typingTarget';
import { isWeb } from '../platform';
import { useAppStore } from '../store';
import { AccountButton } from './AccountButton';
import { useProjectsHome } from '../../projects/projectsHome';
import { projectDisplayName } from '../../projects/naming';
import { ProjectTitle } from './ProjectTitle';
import { type WebProjects, backToProjects, newProject, openProject, saveProject, useOpening } from './projectActions';
import { dismissMessage, useTopBarMessage } from './topBarMessage';

export function exportPercent(frame: number, total: number): string {
  const pct = total > 0 ? Math.min(99, Math.floor((frame / total) * 100)) : 0;
  return `${pct}%`;
}

function TopBarMessage() {
  const toast = useTopBarMessage((s) => s.toast);
  if (!toast) return null;
  return (
    <div className={`topbar-message${toast.error ? ' is-error' : ''}`} role={toast.error ? 'alert' : 'status'}>
      <span>{toast.text}</span>
      {toast.detail ? (
        <details>
          <summary>Details</summary>
          <pre className="tl-selectable">{toast.detail}</pre>
        </details>
      ) : null}
      <IconButton label="Dismiss" onClick={dismissMessage}><X size={12} aria-hidden="true" /></IconButton>
    </div>
  );
}

export interface TopBarProps {
  onShortcuts: () => void;
  onOpenPanel: (what: 'share' | 'recap') => void;
  webProjects?: WebProjects;
}

export function TopBar({ onShortcuts, onOpenPanel, webProjects }: TopBarProps) {
  const projectsDir = useProjectsHome((s) => s.dir);
  const name = useAppStore((s) => projectDisplayName(s.project.name, s.projectPath, projectsDir));
  const dirty = useAppStore((s) => s.dirty);
  const canUndo = useAppStore((s) => s.canUndo);
  const canRedo = useAppStore((s) => s.canRedo);
  const exporting = useAppStore((s) => s.exporting);
  const opening = useOpening((s) => s.opening);
  const s = () => useAppStore.getState();
  return (
    <header className="topbar">
      <div className="topbar-left">
        <button type="button" className="tl-btn" title="Back to projects" onClick={() => void backToProjects(webProjects)}>
          <LayoutGrid size={14} aria-hidden="true" /> Projects
        </button>
        <IconButton label="New project" shortcut={`${MOD_KEY}N`} onClick={() => void newProject(webProjects)}>
          <FilePlus size={16} aria-hidden="true" />
        </IconButton>
        <IconButton label="Open project" shortcut={`${MOD_KEY}O`} disabled={opening} onClick={() => void openProject(webProjects)}>
          <FolderOpen size={16} aria-hidden="true" />
        </IconButton>
        <IconButton label="Save project" shortcut={`${MOD_KEY}S, ${isWeb ? 'Download' : 'Save as'} ⇧ ${MOD_KEY}S`}
          onClick={(e) => void saveProject(e.shiftKey, webProjects)}>
          <Save size={16} aria-hidden="true" />
        </IconButton>
        {isWeb ? (
          <IconButton label="Download project" shortcut={`⇧ ${MOD_KEY}S`} onClick={() => void saveProject(true, webProjects)}>
            <Download size={16} aria-hidden="true" />
          </IconButton>
        ) : null}
        <span className="sep" />
        <IconButton label="Undo" shortcut={`${MOD_KEY}Z`} disabled={!canUndo} onClick={() => s().undo()}>
          <Undo2 size={16} aria-hidden="true" />
        </IconButton>
        <IconButton label="Redo" shortcut={`⇧ ${MOD_KEY}Z`} disabled={!canRedo} onClick={() => s().redo()}>
          <Redo2 size={16} aria-hidden="true" />
        </IconButton>
      </div>
      <div className="topbar-middle">
        <ProjectTitle name={name} dirty={dirty} />
        <TopBarMessage />
      </div>
      <div className="topbar-right">
        <button type="button" className="tl-btn" title="Share this overlay to the gallery" onClick={() => onOpenPanel('share')}>Share</button>
        <button type="button" className="tl-btn" title="Season recap video…" onClick={() => onOpenPanel('recap')}>Recap</button>
        <button type="button" className="tl-btn is-accent" title={`Export (${MOD_KEY}E)`} onClick={() => s().setExportOpen(true)}>
          {exporting.active ? exportPercent(exporting.frame, exporting.total) : 'Export'}
        </button>
        <span className="sep" />
        <AccountButton onShortcuts={onShortcuts} />
      </div>
    </header>
  );
}
