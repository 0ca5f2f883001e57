import { type Source, useAppStore } from '../../app/store';
import { formatDuration } from '../../telemetry/format';
import { type Span, matchStartTimes, sourceVideoRange } from '../../telemetry/sync';
import { formatClockGap, noOverlapText, suggestionButtonText } from './dataTexts';

export function SyncSuggestions({ source, span, isOwn }: { source: Source; span: Span | null; isOwn: boolean }) {
  const duration = useAppStore((s) => s.duration);
  const hasVideo = useAppStore((s) => !!s.project.videoPath);
  const inPoint = useAppStore((s) => s.project.inPoint);
  const outPoint = useAppStore((s) => s.project.outPoint);
  const t = source.track;
  const key = `sync:${source.id}`;
  const start = t.startUnix;
  const applicable = !!span && typeof start === 'number' && t.duration > 0 && !isOwn;
  const suggestion = applicable ? matchStartTimes(span!, { start: start!, dur: t.duration }) : null;
  const applied = suggestion && Math.abs(source.offsetSec - suggestion.offsetSec) <= 0.05 && source.stretch === 1;
  const range = hasVideo && duration > 0 && t.duration > 0 ? sourceVideoRange(source.offsetSec, source.stretch, t.duration, duration) : null;
  const trimmed = range && inPoint !== undefined && outPoint !== undefined &&
    Math.abs(inPoint - range[0]) <= 0.05 && Math.abs(outPoint - range[1]) <= 0.05;
  return (
    <div className="sync-suggestions">
      {suggestion && !applied ? (
        <>
          {suggestion.tzHours !== 0 ? (
            <p className="note">The clocks are {formatClockGap(Math.abs(suggestion.tzHours) * 3600)} apart — the camera was probably set to local time.</p>
          ) : null}
          <button type="button" className="tl-btn is-accent" title="Line the data up with the video using both files' recording timestamps"
            onClick={() => useAppStore.getState().updateSource(source.id, { offsetSec: suggestion.offsetSec, stretch: 1 }, key)}>
            {suggestionButtonText(suggestion)}
          </button>
        </>
      ) : null}
      {applicable && !suggestion ? <p className="note is-warn">{noOverlapText(span!.start, start!)}</p> : null}
      {range && !trimmed ? (
        <button type="button" className="tl-btn" title="Limit the render range and the map route to the part of the activity this video covers"
          onClick={() => {
            const s = useAppStore.getState();
            s.setProject({ inPoint: range[0], outPoint: range[1] });
            s.setExportSettings({ inSec: range[0], outSec: range[1] });
          }}>
          Trim to clip ({formatDuration(range[0])}–{formatDuration(range[1])})
        </button>
      ) : null}
    </div>
  );
}
