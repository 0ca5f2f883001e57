// What a frame is drawn from: its size, the video time, the unit system and
// the project's sources, with cached per-source views.
import type { Gauge, Source } from '../../app/store/projectModel';
import { totalFor } from '../catalogue/channels';
import { type ChannelStats, channelStats } from '../../telemetry/stats';
import { sourceTrackInRange } from '../../telemetry/timeRange';
import type { Track } from '../../telemetry/track';
import type { UnitSystem } from '../../telemetry/units';
import { valueAt } from '../../telemetry/valueAt';

export interface RenderEnvInput {
  W: number;
  H: number;
  t: number;
  unitSystem: UnitSystem | string;
  duration: number;
  inPoint?: number | null;
  outPoint?: number | null;
  sources: readonly Source[];
  editing?: boolean;
  px?: number;
}

export interface SourceView {
  track: Track;
  toTrackTime(videoTime: number): number;
  value(field: string, videoTime: number, smoothing?: number, interpolate?: boolean): number | null;
}

export interface RenderEnv extends RenderEnvInput {
  px: number;
  viewFor(gauge: Gauge): SourceView | null;
  rangeFor(gauge: Gauge, field: string): ChannelStats | null;
  trackFor(gauge: Gauge): Track | null;
  routeFor(gauge: Gauge): Track | null;
}

interface CachedView {
  offsetSec: number;
  stretch: number;
  track: Track;
  view: SourceView;
}

const views = new WeakMap<Source, CachedView>();

function buildView(source: Source): SourceView {
  const track = source.track;
  const offset = source.offsetSec;
  const stretch = source.stretch || 1;
  const view: SourceView = {
    track,
    toTrackTime: (videoTime) => (videoTime - offset) / stretch,
    value: (field, videoTime, smoothing = 0, interpolate = true) =>
      valueAt(track, field, (videoTime - offset) / stretch, smoothing, interpolate),
  };
  return view;
}

function viewOf(source: Source): SourceView {
  const cached = views.get(source);
  if (cached && cached.offsetSec === source.offsetSec && cached.stretch === source.stretch && cached.track === source.track) {
    return cached.view;
  }
  const view = buildView(source);
  views.set(source, { offsetSec: source.offsetSec, stretch: source.stretch, track: source.track, view });
  return view;
}

export function sourceFor(sources: readonly Source[] | null | undefined, gauge: Gauge): Source | null {
  if (!sources || sources.length === 0) return null;
  return (gauge.sourceId !== undefined && sources.find((s) => s.id === gauge.sourceId)) || sources[0] || null;
}

export function makeRenderEnv(input: RenderEnvInput): RenderEnv {
  const W = Number.isFinite(input.W) && input.W > 0 ? input.W : 0;
  const H = Number.isFinite(input.H) && input.H > 0 ? input.H : 0;
  const px = input.px !== undefined && Number.isFinite(input.px) && input.px > 0 ? input.px : Math.min(W, H) / 1080 || 1;
  const env: RenderEnv = {
    ...input,
    W,
    H,
    px,
    sources: input.sources ?? [],
    viewFor(gauge) {
      const source = sourceFor(env.sources, gauge);
      if (!source || !source.track || !Array.isArray(source.track.samples) || source.track.samples.length === 0) return null;
      return viewOf(source);
    },
    rangeFor(gauge, field) {
      const track = sourceFor(env.sources, gauge)?.track;
      if (!track) return null;
      const total = totalFor(track, field);
      if (total !== undefined) return { min: 0, max: total, p5: 0, p95: total, p99: total, absP99: total };
      return channelStats(track, field);
    },
    trackFor(gauge) {
      return sourceFor(env.sources, gauge)?.track ?? null;
    },
    routeFor(gauge) {
      const source = sourceFor(env.sources, gauge);
      return source?.track ? sourceTrackInRange(source, env.inPoint, env.outPoint) : null;
    },
  };
  return env;
}
