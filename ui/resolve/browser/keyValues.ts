// Reading the bridge's key=value files and keeping job values on one line.
import type { ResolveStatus } from '../types';

export function jobField(text: string): string {
  return text.replace(/[\r\n\t\0]/g, ' ');
}

export function parseKeyValues(text: string): Record<string, string> {
  const out: Record<string, string> = Object.create(null);
  for (const raw of text.split('\n')) {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    const at = line.indexOf('=');
    if (at < 0) continue;
    out[line.slice(0, at)] = line.slice(at + 1);
  }
  return out;
}

export function numberOrNull(text: string | undefined | null): number | null {
  const trimmed = (text ?? '').trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

const textOrNull = (text: string | undefined) => (text ? text : null);

export function parseHeartbeat(text: string, nowSecs: number): ResolveStatus {
  const kv = parseKeyValues(text);
  const ts = numberOrNull(kv.ts);
  const ageSecs = ts === null ? null : nowSecs - ts;
  return {
    running: ageSecs !== null && ageSecs >= -3 && ageSecs <= 6,
    project: textOrNull(kv.project),
    timeline: textOrNull(kv.timeline),
    fps: numberOrNull(kv.fps),
    width: numberOrNull(kv.width),
    height: numberOrNull(kv.height),
    videoTracks: numberOrNull(kv.videoTracks),
    startFrame: numberOrNull(kv.startFrame),
    ageSecs,
    version: textOrNull(kv.version),
  };
}
