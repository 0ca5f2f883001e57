import type { PanelId } from '../store';

export const PANELS: readonly { id: PanelId; label: string }[] = [
  { id: 'data', label: 'Data' },
  { id: 'gauges', label: 'Library' },
  { id: 'timeline', label: 'Timeline' },
  { id: 'project', label: 'Project' },
];

export const NARROW_QUERY = '(max-width: 1099px)';
