// What still stands between the user and an export, in the order shown.
export type BlockerFix = 'library' | 'data' | 'whole' | 'folder' | 'ffmpeg';
export interface ExportBlocker {
  text: string;
  fix?: BlockerFix;
}

export interface BlockerInput {
  gauges: number;
  duration: number;
  frames: number;
  perLap: boolean;
  lapMode: 'best' | 'each' | null;
  hasBestLap: boolean;
  telemetryMissing: boolean;
  outputDir: string;
  // a browser-editor Resolve send writes into the connected shared folder
  needsFolder?: boolean;
  // the Resolve send controller's own, for the Resolve destination
  resolve?: readonly ExportBlocker[];
  burn: boolean;
  videoMissing: boolean;
  videoLoaded: boolean;
  // desktop and a video format
  needsFfmpeg: boolean;
  ffmpeg: boolean;
}

export function exportBlockers(b: BlockerInput): ExportBlocker[] {
  const out: ExportBlocker[] = [];
  if (b.gauges === 0) out.push({ text: 'Add at least one gauge', fix: 'library' });
  if (b.duration <= 0) out.push({ text: 'Load a video or telemetry — the length follows it', fix: 'data' });
  else if (b.frames <= 0) {
    if (b.perLap && b.lapMode === 'best' && !b.hasBestLap) out.push({ text: "No best lap: a multisport file's legs aren't compared" });
    else if (b.perLap) out.push({ text: 'No lap is fully inside the video' });
    else out.push({ text: 'The range is empty', fix: 'whole' });
  }
  if (b.telemetryMissing) out.push({ text: "The project's telemetry is missing", fix: 'data' });
  if (!b.outputDir && b.needsFolder !== false) out.push({ text: 'Choose a folder to save to', fix: 'folder' });
  if (b.resolve) out.push(...b.resolve);
  if (b.burn && b.videoMissing) out.push({ text: "The project's video is missing", fix: 'data' });
  else if (b.burn && !b.videoLoaded) out.push({ text: 'Load a video to burn into', fix: 'data' });
  if (b.needsFfmpeg && !b.ffmpeg) out.push({ text: "ffmpeg isn't installed", fix: 'ffmpeg' });
  return out;
}

export const FIX_LABELS: Record<BlockerFix, string> = {
  library: 'Open Library', data: 'Open Data', whole: 'Use whole track', folder: 'Choose…', ffmpeg: 'Check again',
};
