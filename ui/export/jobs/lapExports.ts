// Per-lap export: one file per complete lap inside the video, or the best lap only.
import { confirmDialog } from '../../app/dialogs';
import { fileExists } from '../../app/commands';
import type { ExportSettings } from '../../app/store/exportPrefs';
import type { Gauge, Source } from '../../app/store/projectModel';
import { lapExportJobs } from '../../telemetry/laps';
import { exportFrameCount, runExport } from '../driver';
import { exportOutputPath } from '../driver/fileNames';

export const LAP_ROLL_SEC = 2;
export const LAP_FIELDS = ['lapIndex', 'lapTime', 'deltaToBest'] as const;

export type LapMode = 'best' | 'each';
export interface LapChoice {
  mode: LapMode | 'clip';
  roll: boolean;
}

const hasCompleteLap = (s: Source) => (s.track?.laps ?? []).some((l) => l.isComplete);
const grouped = (n: number) => n.toLocaleString('en-US');
const lastComponent = (path: string) => path.split(/[/\\]/).filter(Boolean).pop() ?? path;

export function lapExportSource(sources: readonly Source[], gauges: readonly Gauge[]): Source | null {
  const drawn = gauges.filter((g) => g.visible !== false && g.variant !== 'text' && g.variant !== 'image');
  const lapGauges = drawn.filter((g) => (LAP_FIELDS as readonly string[]).includes(g.value?.field));
  for (const g of [...lapGauges, ...drawn]) {
    const named = sources.find((s) => s.id === g.sourceId) ?? sources[0];
    if (named && hasCompleteLap(named)) return named;
  }
  return sources.find(hasCompleteLap) ?? null;
}

export const skipNote = (skipped: readonly number[]) =>
  skipped.length ? ` · skipped lap ${skipped.join(', ')} (not fully in the video)` : '';

export async function runLapExports(
  source: Source, choice: LapChoice, settings: ExportSettings, duration: number,
): Promise<{ text: string; path: string } | null> {
  if (choice.mode === 'clip') return null;
  const { jobs, skipped } = lapExportJobs(
    source, choice.mode === 'best' ? 'best' : 'all', duration, choice.roll ? LAP_ROLL_SEC : 0, settings.filePrefix,
  );
  const note = skipNote(skipped);
  if (jobs.length === 0) throw new Error(`No lap is fully inside the video${note}`);
  const runs = jobs.map((job) => ({ ...settings, inSec: job.inSec, outSec: job.outSec, filePrefix: job.filePrefix }));
  let existing = 0;
  for (const run of runs) {
    if (await fileExists(exportOutputPath(run, exportFrameCount(run.inSec, run.outSec, run.fps)))) existing++;
  }
  if (existing > 0 && !(await confirmDialog(`Overwrite ${existing} existing lap export${existing === 1 ? '' : 's'}?`))) {
    return null;
  }
  let frames = 0;
  let done = 0;
  let path = '';
  for (const run of runs) {
    const result = await runExport(run);
    frames += result.framesWritten;
    path = result.outputDir;
    if (result.framesWritten >= Math.max(1, exportFrameCount(run.inSec, run.outSec, run.fps))) done++;
    if (result.cancelled) return { text: `Export cancelled after ${done} of ${runs.length} laps${note}`, path };
  }
  const laps = runs.length;
  return {
    text: `Saved ${laps} lap${laps === 1 ? '' : 's'} · ${grouped(frames)} frames → ${lastComponent(settings.outputDir)}${note}`,
    path,
  };
}
