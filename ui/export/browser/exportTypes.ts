// What a caller hands to the in-page export and what it gets back.
import type { BrowserExportSettings } from './browserExportPlan';

export type ExportCanvas = HTMLCanvasElement | OffscreenCanvas;

export interface BrowserExportOptions {
  canvas: ExportCanvas;
  settings: BrowserExportSettings;
  outPath: string;
  source?: string | null;
  draw: (time: number, frame: number) => Promise<void> | void;
  cancelled: () => boolean;
  progress: (done: number, total: number, diag: string) => void;
}

export interface BrowserExportResult {
  framesWritten: number;
  cancelled: boolean;
  outputDir: string;
}

export const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

export function context2d(canvas: ExportCanvas): CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D {
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!ctx) throw new Error('This browser cannot draw the export frames.');
  return ctx;
}
