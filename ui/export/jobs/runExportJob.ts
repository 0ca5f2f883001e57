// One export from the panel as a job: run once or once per lap, and turn the
// outcome into what the progress card shows.
import { errorText } from '../../app/commandTypes';
import { useAppStore } from '../../app/store';
import type { ExportSettings } from '../../app/store/exportPrefs';
import type { Source } from '../../app/store/projectModel';
import { runExport } from '../driver';
import { clearResolveOutcome } from '../../resolve/panel/resolveSendStore';
import { useExportJobs } from './exportJobsStore';
import { type LapChoice, runLapExports } from './lapExports';
import { durationBucket, trackExport } from '../../services/analytics';
import { baseName } from '../../app/pathName';

export interface ExportJob {
  run: ExportSettings;
  lengthSec: number;
  frames: number;
  settingsLine: string;
  outPath?: string;
  lap?: { source: Source; choice: LapChoice; duration: number };
}

let running = false;
const grouped = (n: number) => n.toLocaleString('en-US');

export function exportJobName(job: ExportJob): string {
  if (job.lap) return 'Lap exports';
  return baseName(job.outPath ?? '') || 'Export';
}

export async function runExportJob(job: ExportJob): Promise<void> {
  if (running || useAppStore.getState().exporting.active) return;
  running = true;
  clearResolveOutcome();
  try {
    const name = exportJobName(job);
    const retry = job.run.gpu && job.run.format !== 'png' ? () => void runExportJob({ ...job, run: { ...job.run, gpu: false } }) : null;
    useExportJobs.setState({ current: { name, settingsLine: job.settingsLine }, result: null, retry });
    try {
      if (job.lap) {
        const done = await runLapExports(job.lap.source, job.lap.choice, job.run, job.lap.duration);
        if (!done) return;
        useExportJobs.setState({
          result: done.text.startsWith('Export cancelled')
            ? { kind: 'cancelled', text: done.text }
            : { kind: 'done', text: done.text, path: done.path },
        });
        return;
      }
      const { run } = job;
      const props = {
        format: run.format, ...(run.format === 'burn' ? { container: run.burnContainer } : {}),
        res: `${run.width}x${run.height}`, fps: run.fps, gpu: run.gpu, length: durationBucket(job.lengthSec), frames: job.frames,
      };
      const result = await trackExport(props, () => runExport(run));
      const png = run.format === 'png';
      if (result.cancelled) {
        useExportJobs.setState({
          result: {
            kind: 'cancelled',
            text: png ? `Cancelled — ${grouped(result.framesWritten)} frames already written` : 'Cancelled — no video saved',
          },
        });
      } else {
        const what = png ? `${grouped(result.framesWritten)} frames` : name;
        useExportJobs.setState({
          result: { kind: 'done', text: `Saved ${what}${result.warning ? ` · ${result.warning}` : ''}`, path: result.outputDir },
        });
      }
    } catch (err) {
      useExportJobs.setState({ result: { kind: 'error', prefix: 'Export failed', raw: errorText(err) } });
    }
  } finally {
    running = false;
  }
}
