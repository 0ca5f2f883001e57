// The one routine every import ends in: parse a file as telemetry, then add
// a source or refresh the one that has this path.
import { errorText } from '../../app/commandTypes';
import { parseTelemetry } from '../../app/commands';
import { accountServices } from '../../app/account/accountServices';
import { durationBucket } from '../../services/analytics';
import { type Source, useAppStore, withoutHistory } from '../../app/store';
import { guessActivity } from '../../telemetry/activity';
import type { Track } from '../../telemetry/track';
import { flashSource, newSourceId } from './importState';
import { baseName } from '../../app/pathName';

export type ImportVia = 'video' | 'file';

export interface ImportEnv {
  parse(path: string, gate: Source['gate']): Promise<Track>;
  now(): number;
}

export const liveImportEnv: ImportEnv = {
  parse: (path, gate) => parseTelemetry(path, gate ?? null),
  now: () => Date.now(),
};

export function fileExtension(path: string): string {
  const m = /\.([A-Za-z0-9]{1,5})$/.exec(baseName(path));
  return m ? m[1].toLowerCase() : 'none';
}

function spansOverlap(a: Track, b: Track): boolean {
  if (typeof a.startUnix !== 'number' || typeof b.startUnix !== 'number') return false;
  return !(a.startUnix >= b.startUnix + b.duration || b.startUnix >= a.startUnix + a.duration);
}

// A second recording made during the first lands where its clock says.
export function autoOffsetFromSources(track: Track, sources: readonly Source[]): number {
  const other = sources.find((s) => typeof s.track?.startUnix === 'number');
  if (!other || typeof track.startUnix !== 'number' || !spansOverlap(track, other.track)) return 0;
  return other.offsetSec + (track.startUnix - (other.track.startUnix as number)) * other.stretch;
}

function trackImportEvent(via: ImportVia, path: string, ok: boolean, track?: Track, activity?: string | null): void {
  const props: Record<string, unknown> = { via, ext: fileExtension(path), ok };
  if (ok && track) {
    props.format = track.source;
    props.length = durationBucket(track.duration);
    props.gps = !!track.bounds;
    props.fields = track.availableFields;
    props.activity = activity ?? null;
  }
  accountServices.trackEvent('import', props);
}

export async function importFile(
  path: string, via: ImportVia, replaceId?: string, quiet = false, env: ImportEnv = liveImportEnv,
): Promise<boolean> {
  const store = useAppStore;
  const existing = store.getState().sources.find((s) => s.filePath === path);
  if (existing && via === 'video') {
    flashSource(existing.id, 'Already added');
    return true;
  }
  const generation = store.getState().projectGen;
  let track: Track;
  try {
    track = await env.parse(path, existing?.gate);
  } catch (error) {
    if (store.getState().projectGen !== generation) return false;
    trackImportEvent(via, path, false);
    if (via === 'file') store.setState({ importError: { name: baseName(path), message: errorText(error) } });
    return false;
  }
  const s = store.getState();
  if (s.projectGen !== generation) return false;

  if (existing) {
    const current = s.sources.find((x) => x.id === existing.id);
    const unchanged = !current || (!current.missing && current.track.duration === track.duration &&
      current.track.startUnix === track.startUnix && current.track.sampleCount === track.sampleCount);
    if (unchanged) {
      flashSource(existing.id, 'Already added');
    } else {
      s.updateSource(existing.id, { track, missing: false });
      flashSource(existing.id, 'Reloaded');
    }
    return true;
  }

  const replacing = replaceId !== undefined && s.sources.some((x) => x.id === replaceId);
  const id = replacing ? replaceId! : newSourceId(s.sources, env.now());
  const offsetSec = replacing || s.project.videoPath ? 0 : autoOffsetFromSources(track, s.sources);
  const add = () => {
    if (replacing) {
      store.getState().updateSource(id, { filePath: path, track, offsetSec, stretch: 1, missing: false, gate: undefined });
    } else {
      store.getState().addSource({ id, filePath: path, track, offsetSec, stretch: 1 });
    }
  };
  if (quiet) withoutHistory(add);
  else add();

  const guess = guessActivity(track);
  if (store.getState().gauges.length === 0 && guess) store.setState({ activityGuess: guess });
  else flashSource(id);
  trackImportEvent(via, path, true, track, guess?.activity);
  return true;
}
