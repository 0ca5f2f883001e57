import { findClip, useAppStore } from '../../app/store';
import { CurveEditor, channelDef } from '../animation/CurveEditor';
import { gaugeName } from './clipText';

export function CurvesStrip({ clipId }: { clipId: string }) {
  const gauges = useAppStore((s) => s.gauges);
  const found = findClip(gauges, clipId);
  if (!found) return null;
  const { clip, gauge } = found;
  const channels = Object.entries(clip.channels);
  return (
    <div className="tl-curves" aria-label="Curves">
      <div className="tl-curves-head">
        <span className="tl-curves-title">Curves</span>
        <span className="tl-curves-clip">· {clip.label || gaugeName(gauge)}</span>
      </div>
      {channels.length === 0 ? (
        <p className="tl-hint">No animation on this clip yet. Add an effect from the Animation inspector on the right.</p>
      ) : channels.map(([key, channel]) => {
        const def = channelDef(key, channel.kind);
        return (
          <div key={key} className="tl-curves-row">
            <span className="tl-curves-name"><span className="tl-dot" style={{ background: def.laneColor }} aria-hidden="true" />{def.label}</span>
            <CurveEditor clipId={clip.id} channelKey={key} height={64} wide />
          </div>
        );
      })}
    </div>
  );
}
