import type { ExportSettings } from '../../app/store/exportPrefs';

export interface ExportTiming {
  render: number;
  readback: number;
  encodeWait: number;
  compressWait: number;
  invoke: number;
}

export interface ExportResult {
  framesWritten: number;
  cancelled: boolean;
  outputDir: string;
  warning?: string;
  timing?: ExportTiming;
}

export type ExportOverrides = Partial<ExportSettings>;

export const emptyTiming = (): ExportTiming => ({ render: 0, readback: 0, encodeWait: 0, compressWait: 0, invoke: 0 });
