// Time arithmetic of the transport: frame steps, seeks and the window the
// scrubber and the sync lanes share.
import type { Source } from '../../app/store';

const EPS = 0.000001;
const clamp = (t: number, duration: number) => Math.min(Math.max(0, t), Math.max(0, duration));
const rate = (fps: number) => (Number.isFinite(fps) && fps > 0 ? fps : 30);

export function frameIndex(t: number, fps: number): number {
  return Math.floor(t * rate(fps) + EPS);
}

// n frames from the start of the current frame.
export function stepFrames(t: number, fps: number, n: number, duration: number): number {
  return clamp((frameIndex(t, fps) + n) / rate(fps), duration);
}

// The frame nearest to the time one second away.
export function stepSecond(t: number, fps: number, direction: 1 | -1, duration: number): number {
  return clamp(Math.round((t + direction) * rate(fps)) / rate(fps), duration);
}

export function seekToFrame(t: number, fps: number, duration: number): number {
  return clamp(Math.round(t * rate(fps)) / rate(fps), duration);
}

export function sourceEnd(source: Pick<Source, 'offsetSec' | 'stretch' | 'track'>): number {
  return source.offsetSec + (source.track?.duration || 0) * (source.stretch || 1);
}

export interface SyncWindow {
  start: number;
  span: number;
}

export function syncWindow(duration: number, sources: readonly Source[], withLanes: boolean): SyncWindow {
  if (!withLanes) return { start: 0, span: duration > 0 ? duration : 1 };
  let start = Math.min(0, ...sources.map((s) => s.offsetSec));
  let end = Math.max(duration, ...sources.map(sourceEnd));
  if (duration > 0) {
    start = Math.max(start, -2 * duration);
    end = Math.min(end, 3 * duration);
  }
  const span = end - start;
  return { start, span: span > 0 ? span : 1 };
}

export const SYNC_LANES_KEY = 'tessaloom.syncLanes';

export function syncLanesPreference(stored: string | null, hasVideo: boolean): boolean {
  if (stored === '1') return true;
  if (stored === '0') return false;
  return hasVideo;
}

export const SNAP_PX = 6;

// The first snap within reach, in this order: start to 0, start to the end of
// the video, end to the end of the video, end to 0.
export function snapOffset(offset: number, length: number, duration: number, secondsPerPixel: number): number {
  const reach = SNAP_PX * secondsPerPixel;
  const candidates = [0, duration, duration - length, -length];
  const positions = [offset, offset, offset + length, offset + length];
  const targets = [0, duration, duration, 0];
  for (let i = 0; i < candidates.length; i++) {
    if (Math.abs(positions[i] - targets[i]) <= reach) return candidates[i];
  }
  return offset;
}

export const SPARKLINE_CHANNELS = ['speed', 'hr', 'ele', 'power'] as const;

// Points of the sparkline in a 100 × 100 box; samples without a finite value
// are skipped, so a late heart-rate strap leaves a line, not a blank.
export function sparklinePoints(samples: readonly Record<string, unknown>[], duration: number): string {
  if (samples.length < 2 || !(duration > 0)) return '';
  const channel = SPARKLINE_CHANNELS.find((c) => samples.some((s) => typeof s[c] === 'number'));
  if (!channel) return '';
  const every = Math.max(1, Math.floor(samples.length / 300));
  const picked: [number, number][] = [];
  for (let i = 0; i < samples.length; i += every) {
    const v = samples[i][channel];
    const t = samples[i].t;
    if (typeof v === 'number' && Number.isFinite(v) && typeof t === 'number' && Number.isFinite(t)) picked.push([t, v]);
  }
  if (picked.length < 2) return '';
  let min = Infinity;
  let max = -Infinity;
  for (const [, v] of picked) {
    if (v < min) min = v;
    if (v > max) max = v;
  }
  const range = max - min || 1;
  return picked
    .map(([t, v]) => `${((t / duration) * 100).toFixed(2)},${(100 - ((v - min) / range) * 90 - 5).toFixed(2)}`)
    .join(' ');
}
