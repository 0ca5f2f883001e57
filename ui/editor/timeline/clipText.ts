// What a clip block says: its text, tooltip and accessible name.
import type { Clip, Gauge } from '../../app/store';
import { gaugeKindDef, isGaugeKind } from '../../gauges/catalogue/gaugeKinds';
import { formatTimecode } from '../../telemetry/format';
import { animationSummary } from '../animation/presets';

export function gaugeName(g: Gauge): string {
  const title = typeof g.title === 'string' ? g.title.trim() : '';
  if (title) return title;
  return isGaugeKind(g.kind) ? gaugeKindDef(g.kind).label : g.kind;
}

export interface BlockText {
  text: string;
  tooltip: string;
  name: string;
}

export function blockText(clip: Clip, gauge: Gauge, fps: number): BlockText {
  const title = gaugeName(gauge);
  const summary = animationSummary(clip);
  const label = clip.label && clip.label !== title ? clip.label : '';
  const text = label || summary;
  const start = formatTimecode(clip.start, fps);
  const end = formatTimecode(clip.end, fps);
  const named = label || title;
  return {
    text,
    tooltip: `${start} → ${end}${text ? ` · ${text}` : ''}`,
    name: `${named} clip, ${start} to ${end}${summary && summary !== named ? `, ${summary}` : ''}`,
  };
}
