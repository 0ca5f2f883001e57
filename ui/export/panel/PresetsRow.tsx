// Presets: apply one, save the current values as one, update, rename or delete.
import { useState } from 'react';
import type { ExportPreset, PresetValues } from './presets';
import { samePresetTarget, useExportPresets } from './presets';

interface Props {
  current: PresetValues;
  apply(preset: ExportPreset): void;
  disabled: boolean;
}

export function PresetsRow({ current, apply, disabled }: Props) {
  const { presets, add, update, rename, remove } = useExportPresets();
  const [selected, setSelected] = useState<string | null>(null);
  const [editor, setEditor] = useState<{ mode: 'save' | 'rename'; name: string } | null>(null);
  const [menu, setMenu] = useState(false);
  const chosen = presets.find((p) => p.id === selected) ?? null;
  const edited = chosen ? !samePresetTarget(chosen, current) : false;
  const submit = () => {
    if (!editor) return;
    if (editor.mode === 'save') setSelected(add(editor.name, current).id);
    else if (chosen) rename(chosen.id, editor.name);
    setEditor(null);
  };
  return (
    <div className="export-row export-presets">
      <span className="export-row-label">Presets</span>
      <div className="export-preset-list" role="group" aria-label="Presets">
        {presets.map((p) => (
          <button key={p.id} type="button" disabled={disabled} aria-pressed={p.id === selected}
            className={`tl-btn${p.id === selected ? ' is-primary' : ''}`} onClick={() => { setSelected(p.id); apply(p); }}>
            {p.name}
          </button>
        ))}
        {chosen && edited ? (
          <>
            <span className="is-dim">edited</span>
            <button type="button" className="tl-btn" disabled={disabled} onClick={() => update(chosen.id, current)}>Update preset</button>
          </>
        ) : null}
        <button type="button" className="tl-btn" disabled={disabled} onClick={() => setEditor({ mode: 'save', name: '' })}>
          {presets.length ? 'Save as preset' : 'Save these settings as a preset'}
        </button>
        {chosen ? (
          <span className="export-preset-menu">
            <button type="button" className="tl-btn" aria-label="Preset options" aria-expanded={menu} disabled={disabled}
              onClick={() => setMenu(!menu)}>…</button>
            {menu ? (
              <span className="menu menu-down" role="menu">
                <button type="button" role="menuitem" className="tl-btn"
                  onClick={() => { setMenu(false); setEditor({ mode: 'rename', name: chosen.name }); }}>Rename</button>
                <button type="button" role="menuitem" className="tl-btn"
                  onClick={() => { setMenu(false); remove(chosen.id); setSelected(null); }}>Delete preset</button>
              </span>
            ) : null}
          </span>
        ) : null}
      </div>
      {editor ? (
        <div className="export-preset-editor">
          <input
            className="tl-input"
            aria-label="Preset name"
            placeholder="Preset name"
            maxLength={40}
            autoFocus
            value={editor.name}
            onChange={(e) => setEditor({ ...editor, name: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === 'Enter') submit();
              if (e.key === 'Escape') {
                e.stopPropagation();
                setEditor(null);
              }
            }}
          />
          <button type="button" className="tl-btn is-primary" onClick={submit}>{editor.mode === 'save' ? 'Save' : 'Rename'}</button>
          <button type="button" className="tl-btn" onClick={() => setEditor(null)}>Cancel</button>
        </div>
      ) : null}
    </div>
  );
}
