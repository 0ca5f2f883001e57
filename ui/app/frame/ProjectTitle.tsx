import { useRef, useState } from 'react';
import { useAppStore } from '../store';

export function ProjectTitle({ name, dirty }: { name: string; dirty: boolean }) {
  const [editing, setEditing] = useState<string | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const done = useRef(false);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    const text = (editing ?? '').trim();
    setEditing(null);
    if (commit && text && text !== name) useAppStore.getState().setProject({ name: text });
    requestAnimationFrame(() => button.current?.focus());
  };
  return (
    <div className="project-title">
      {editing !== null ? (
        <input
          className="tl-input"
          aria-label="Project name"
          autoFocus
          value={editing}
          size={Math.max(12, editing.length + 1)}
          onFocus={(e) => e.currentTarget.select()}
          onChange={(e) => setEditing(e.target.value)}
          onBlur={() => finish(true)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') finish(true);
            if (e.key === 'Escape') {
              e.stopPropagation();
              finish(false);
            }
          }}
        />
      ) : (
        <button ref={button} type="button" className="project-title-btn" title="Rename project"
          onClick={() => {
            done.current = false;
            setEditing(name);
          }}>
          {name}
        </button>
      )}
      {dirty ? <span className="dirty-dot" role="img" aria-label="Unsaved changes" title="Unsaved changes" /> : null}
    </div>
  );
}
