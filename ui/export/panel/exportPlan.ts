// Everything the panel shows and starts, derived from the settings and the project.
import type { ExportSettings } from '../../app/store/exportPrefs';
import type { Gauge, ProjectSettings, Source } from '../../app/store/projectModel';
import { projectDisplayName } from '../../projects/naming';
import { formatDuration } from '../../telemetry/format';
import { type LapExportJob, lapExportJobs } from '../../telemetry/laps';
import { exportOutputPath, sanitizeFilePrefix } from '../driver/fileNames';
import { LAP_ROLL_SEC, lapExportSource } from '../jobs/lapExports';
import {
  EXPORT_FORMAT_LABELS, chosenSize, estimateExportBytes, formatEstimate, frameCount, type RangeChoice, rangeSpan, slugify,
} from './panelHelpers';

export interface PlanInput {
  settings: ExportSettings;
  project: ProjectSettings;
  projectPath: string | null;
  duration: number;
  sources: readonly Source[];
  gauges: readonly Gauge[];
  range: RangeChoice;
  roll: boolean;
}

export interface ExportPlan {
  effective: ExportSettings;
  kind: 'video' | 'overlay';
  inSec: number;
  outSec: number;
  lapSource: Source | null;
  perLap: boolean;
  lapJobs: LapExportJob[];
  prefix: string;
  defaultPrefix: string;
  frames: number;
  seconds: number;
  outPath: string | null;
  settingsLine: string;
  summary: string;
  hasBestLap: boolean;
}

export function exportPlan(p: PlanInput): ExportPlan {
  const { width: w, height: h } = p.project.resolution;
  const size = chosenSize(w, h, p.settings.width, p.settings.height);
  const effective = { ...p.settings, width: size.width, height: size.height };
  const fps = effective.fps;
  const { inSec, outSec } = rangeSpan(p.range, p.project.inPoint, p.project.outPoint, p.duration);
  const lapSource = lapExportSource(p.sources, p.gauges);
  const perLap = !!lapSource && (p.range === 'best' || p.range === 'each');
  const defaultPrefix = `${slugify(projectDisplayName(p.project.name, p.projectPath))}_`;
  const prefix = effective.filePrefix ? sanitizeFilePrefix(effective.filePrefix) : defaultPrefix;
  const lapJobs = perLap && lapSource
    ? lapExportJobs(lapSource, p.range === 'best' ? 'best' : 'all', p.duration, p.roll ? LAP_ROLL_SEC : 0, prefix).jobs
    : [];
  const spans = perLap ? lapJobs : [{ inSec, outSec }];
  const frames = spans.reduce((n, s) => n + frameCount(s.inSec, s.outSec, fps), 0);
  const seconds = spans.reduce((n, s) => n + Math.max(0, s.outSec - s.inSec), 0);
  const first = perLap ? lapJobs[0] : undefined;
  const outPath = effective.outputDir && (!perLap || first)
    ? exportOutputPath(
      { ...effective, filePrefix: first ? first.filePrefix : prefix },
      first ? frameCount(first.inSec, first.outSec, fps) : frames,
    )
    : null;
  const settingsLine = `${size.width}×${size.height} · ${fps} fps · ${EXPORT_FORMAT_LABELS[effective.format]}`;
  const bytes = estimateExportBytes(
    effective.format, effective.burnContainer === 'mov', size.width, size.height, fps, seconds, effective.bitrateMbps,
  );
  const summary = `${formatDuration(seconds)} · ${size.width}×${size.height} · ${fps} fps · ${formatEstimate(bytes)}`;
  const hasBestLap = !!lapSource?.track.laps?.some((l) => l.isComplete && l.index === lapSource.track.bestLap);
  return {
    effective, kind: effective.format === 'burn' ? 'video' : 'overlay', inSec, outSec, lapSource, perLap, lapJobs, prefix,
    defaultPrefix, frames, seconds, outPath, settingsLine, summary, hasBestLap,
  };
}
