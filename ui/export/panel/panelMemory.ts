// Choices the panel keeps across openings while the application runs.
import type { ExportFormat } from '../../app/store/exportPrefs';
import type { RangeChoice } from './panelHelpers';

export const panelMemory: {
  lastDestination: 'folder' | 'resolve';
  lastRangeChoice: { choice: RangeChoice; key: string } | null;
  lastOverlayFormat: ExportFormat;
} = { lastDestination: 'folder', lastRangeChoice: null, lastOverlayFormat: 'png' };
