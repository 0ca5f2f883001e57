import { useState } from 'react';
import { AdvancedSection, FormRow, NumberInput } from '../../app/controls';
import { type Source, useAppStore } from '../../app/store';
import { coverageLine, fitQuestion } from './dataTexts';

export function SourceSyncControls({ source, index }: { source: Source; index: number }) {
  const t = useAppStore((s) => s.currentTime);
  const duration = useAppStore((s) => s.duration);
  const videoLength = useAppStore((s) => (s.videoMeta?.duration as number | undefined) || s.duration);
  const [asking, setAsking] = useState(false);
  const key = `sync:${source.id}`;
  const update = (patch: Partial<Source>) => useAppStore.getState().updateSource(source.id, patch, key);
  const trackDuration = source.track.duration;
  const coverage = coverageLine(source.offsetSec, source.stretch, trackDuration, videoLength, index + 1);
  const fit = () => {
    const s = useAppStore.getState();
    update({ offsetSec: 0, stretch: s.duration / trackDuration });
    setAsking(false);
  };
  return (
    <div className="sync-controls">
      <FormRow label="Data starts at" hint="Positive = recording begins after the video starts">
        <NumberInput value={source.offsetSec} step={0.1} suffix="s into video" onChange={(v) => v !== undefined && update({ offsetSec: v })} />
      </FormRow>
      {coverage ? <p className={`note${coverage.warn ? ' is-warn' : ''}`}>{coverage.text}</p> : null}
      <div className="button-row">
        <button type="button" className="tl-btn" title="Line the data's start up with the playhead" onClick={() => update({ offsetSec: t })}>Start at playhead</button>
        <button type="button" className="tl-btn" title="Line the data's end up with the playhead"
          onClick={() => update({ offsetSec: t - trackDuration * source.stretch })}>End at playhead</button>
        <button type="button" className="tl-btn" title="Reset offset and scale" onClick={() => update({ offsetSec: 0, stretch: 1 })}>Reset</button>
        <button type="button" className="tl-btn" title="Stretch or squeeze the data to span the whole video (timelapse)"
          disabled={!(duration > 0 && trackDuration > 0)}
          onClick={() => {
            const a = duration / trackDuration;
            if (a > source.stretch * 2 || a < source.stretch / 2) setAsking(true);
            else fit();
          }}>Fit to video</button>
      </div>
      {asking ? (
        <div className="confirm-row" role="group">
          <span>{fitQuestion(trackDuration, duration)}</span>
          <button type="button" className="tl-btn is-accent" onClick={fit}>Fit</button>
          <button type="button" className="tl-btn" onClick={() => setAsking(false)}>Cancel</button>
        </div>
      ) : null}
      <AdvancedSection id="data-sync">
        <FormRow label="Time scale" hint="Stretch the data in time: 2.00× = data spans twice as long (half speed)">
          <NumberInput value={source.stretch} step={0.01} min={0.01} suffix="×"
            onChange={(v) => v !== undefined && update({ stretch: Math.max(0.01, v) })} />
        </FormRow>
      </AdvancedSection>
    </div>
  );
}
