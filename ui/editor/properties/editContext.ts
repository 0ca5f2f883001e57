// Every inspector control edits a deep copy of the gauge under a history key
// of its own, so a run of edits on one control is one undo step.
import { createContext, useContext } from 'react';
import type { Gauge, Source } from '../../app/store';

export interface GaugeEditing {
  gauge: Gauge;
  source: Source | null;
  edit: (key: string, change: (copy: Gauge) => void) => void;
  notify: (title: string, detail?: string) => void;
}

export const GaugeEditContext = createContext<GaugeEditing | null>(null);

export function useGaugeEdit(): GaugeEditing {
  const value = useContext(GaugeEditContext);
  if (!value) throw new Error('inspector control outside a gauge');
  return value;
}

export const percent = (v: number) => `${Math.round(v * 100)}%`;
