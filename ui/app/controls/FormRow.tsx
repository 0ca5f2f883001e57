import { type ReactNode, useId } from 'react';
import { RowContext } from './rowContext';

export interface FormRowProps {
  label: string;
  hint?: string;
  children: ReactNode;
}

export function FormRow({ label, hint, children }: FormRowProps) {
  const id = `row-${useId().replace(/:/g, '')}`;
  const labelId = `${id}-label`;
  return (
    <div className="tl-row">
      <label className="tl-row-label" id={labelId} htmlFor={id} title={hint ?? label}>
        {label}
      </label>
      <div className="tl-row-controls">
        <RowContext.Provider value={{ id, labelId }}>{children}</RowContext.Provider>
      </div>
    </div>
  );
}
