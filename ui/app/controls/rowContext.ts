import { createContext, useContext } from 'react';

export interface RowIds {
  id: string;
  labelId: string;
}
export const RowContext = createContext<RowIds | null>(null);

export function useRowIds(): RowIds | null {
  return useContext(RowContext);
}

// The attributes that name a control: its own label when given, else the row's.
export function controlNaming(row: RowIds | null, label?: string): { id?: string; 'aria-label'?: string; 'aria-labelledby'?: string } {
  if (label) return { 'aria-label': label };
  if (row) return { id: row.id, 'aria-labelledby': row.labelId };
  return {};
}
