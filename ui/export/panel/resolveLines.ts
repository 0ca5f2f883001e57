// The panel's settings, summary and destination lines for a Resolve send.
import type { ResolvePanel } from '../../resolve/panel';
import { formatDuration } from '../../telemetry/format';

export function resolveLines(
  ctl: Pick<ResolvePanel, 'render' | 'tlDims' | 'matchTimeline' | 'layerFormat' | 'hasTimeline' | 'status'>, seconds: number,
): { settingsLine: string; summary: string; destLine: string } {
  const { width, height, fps } = ctl.render;
  const size = ctl.matchTimeline && !ctl.tlDims ? 'timeline size' : `${width}×${height} · ${fps} fps`;
  const status = ctl.status;
  return {
    settingsLine: `${width}×${height} · ${fps} fps · Resolve layers`,
    summary: `${formatDuration(seconds)} · ${size} · ${ctl.layerFormat}`,
    destLine: ctl.hasTimeline && status
      ? `→ ${status.project ?? 'project'}${status.timeline ? ` / ${status.timeline}` : ''}`
      : '→ your open Resolve timeline',
  };
}
