// Turns the open project into a file: checks the settings, preloads what the
// frames need, then delivers the frames by the road the platform and format call for.
import { useAppStore } from '../../app/store';
import type { ExportSettings } from '../../app/store/exportPrefs';
import type { ProjectSettings } from '../../app/store/projectModel';
import { isDesktop } from '../../app/platform';
import { makeRenderEnv } from '../../gauges/render';
import { runBrowserRoad } from './browserRoad';
import type { ExportOverrides, ExportResult } from './exportTypes';
import { exportOutputPath } from './fileNames';
import { runFrameLoop } from './frameLoop';
import { preloadForExport } from './preloads';
import { endExporting, isCancelRequested } from './progress';
import { CANCELLED } from './waits';
import { warmUpRender } from './warmUp';
import { encodeWithWebCodecs, measureEncoderSpeed, probeVideoEncoder } from './webCodecs';

export const ASPECT_TOLERANCE = 0.01;

export function exportFrameCount(inSec: number, outSec: number, fps: number): number {
  return Math.round((outSec - inSec) * fps);
}

export interface CheckedExport {
  total: number;
  source?: string;
  inPoint: number | null;
  outPoint: number | null;
}

// The refusals that come before anything is loaded or started.
export function checkExport(s: ExportSettings, project: ProjectSettings, duration: number): CheckedExport {
  const source = s.format === 'burn' ? project.videoPath : undefined;
  if (s.format === 'burn' && !source) throw new Error('Burn-in needs a video — load one in the Data panel.');
  const inPoint = s.inSec > 0 ? s.inSec : null;
  const outPoint = s.outSec < duration ? s.outSec : null;
  const total = exportFrameCount(s.inSec, s.outSec, s.fps);
  if (!(total >= 1)) throw new Error('The export range is empty — pick a Range with some length.');
  const pw = project.resolution.width;
  const ph = project.resolution.height;
  if (Math.abs(s.width / s.height - pw / ph) > ASPECT_TOLERANCE) {
    throw new Error(
      `Export size ${s.width}×${s.height} doesn't match the project's ${pw}×${ph} — pick an Output size, or change the project's Frame size`,
    );
  }
  return { total, source, inPoint, outPoint };
}

export async function runExport(overrides: ExportOverrides = {}): Promise<ExportResult> {
  const store = useAppStore.getState();
  if (store.exporting.active) throw new Error('An export is already running');
  const s = { ...store.exportSettings, ...overrides };
  const { project, duration, sources, gauges } = store;
  const encoded = s.format !== 'png';
  const { total, source, inPoint, outPoint } = checkExport(s, project, duration);
  const outPath = encoded ? exportOutputPath(s) : s.outputDir;

  store.setExporting({ active: true, frame: 0, total, cancel: false, diag: 'preloading map tiles…' });
  let warning: string;
  try {
    const answer = await preloadForExport(gauges, sources, s.width, s.height, { inSec: s.inSec, outSec: s.outSec });
    if (answer === CANCELLED) {
      endExporting();
      return { framesWritten: 0, cancelled: true, outputDir: outPath };
    }
    warning = answer;
    store.setExporting({ diag: warning });

    const canvas = document.createElement('canvas');
    canvas.width = s.width;
    canvas.height = s.height;
    const ctx = canvas.getContext('2d', { alpha: true, willReadFrequently: true });
    if (!ctx) throw new Error('Could not create a drawing surface for the export');
    const env = makeRenderEnv({
      W: s.width, H: s.height, t: s.inSec, unitSystem: project.unitSystem, duration, inPoint, outPoint, sources,
    });
    await warmUpRender(ctx, gauges, env);

    const withWarning = (r: ExportResult): ExportResult => (warning ? { ...r, warning } : r);
    if (!isDesktop()) return withWarning(await runBrowserRoad({ settings: s, outPath, source, canvas, ctx, env, gauges }));

    let config: VideoEncoderConfig | null = null;
    let fast = false;
    if (s.format === 'mp4' && s.gpu) {
      config = await probeVideoEncoder(s.width, s.height, s.fps, s.bitrateMbps);
      if (config) fast = await measureEncoderSpeed(s.width, s.height, s.fps, config);
      if (isCancelRequested()) {
        endExporting();
        return withWarning({ framesWritten: 0, cancelled: true, outputDir: outPath });
      }
    }
    if (fast && config) {
      return withWarning(await encodeWithWebCodecs({
        gauges, width: s.width, height: s.height, fps: s.fps, inSec: s.inSec, background: s.background, gpu: s.gpu,
        total, outPath, canvas, ctx, env, config,
      }));
    }
    const loop = await runFrameLoop({ settings: s, total, outPath, source, env, gauges });
    return withWarning({ ...loop, outputDir: outPath });
  } catch (err) {
    endExporting();
    throw err;
  }
}
