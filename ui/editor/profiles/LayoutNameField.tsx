// The name field of Save and Rename: Enter submits a non-blank name, Escape
// or Cancel closes it.
import { X } from 'lucide-react';
import { useState } from 'react';
import { MAX_LAYOUT_NAME } from './profileActions';

export interface LayoutNameFieldProps {
  label: string;
  submit: string;
  initial: string;
  onSubmit(name: string): void;
  onCancel(): void;
}

export function LayoutNameField({ label, submit, initial, onSubmit, onCancel }: LayoutNameFieldProps) {
  const [name, setName] = useState(initial);
  const blank = name.trim() === '';
  return (
    <form className="layout-name" onSubmit={(e) => {
      e.preventDefault();
      if (!blank) onSubmit(name);
    }}>
      <input className="tl-input" aria-label={label} placeholder={label} maxLength={MAX_LAYOUT_NAME} value={name} autoFocus
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.stopPropagation();
            onCancel();
          }
        }} />
      <button type="submit" className="tl-btn is-primary" disabled={blank}>{submit}</button>
      <button type="button" className="tl-icon-btn" aria-label="Cancel" title="Cancel (Esc)" onClick={onCancel}>
        <X size={12} aria-hidden="true" />
      </button>
    </form>
  );
}
