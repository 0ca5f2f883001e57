import { useRef, useState } from 'react';
import { useAppStore } from '../../app/store';
import { formatDuration, formatTimecode, parseTimecode } from '../../telemetry/format';
import { seekToFrame } from './timeMath';

export function TimeDisplay() {
  const t = useAppStore((s) => s.currentTime);
  const fps = useAppStore((s) => s.project.fps);
  const duration = useAppStore((s) => s.duration);
  const inPoint = useAppStore((s) => s.project.inPoint);
  const outPoint = useAppStore((s) => s.project.outPoint);
  const [editing, setEditing] = useState<string | null>(null);
  const initial = useRef('');
  const button = useRef<HTMLButtonElement>(null);
  const timecode = formatTimecode(t, fps);
  const ranged = inPoint !== undefined || outPoint !== undefined;
  const below = ranged
    ? `${formatDuration(Math.max(0, (outPoint ?? duration) - (inPoint ?? 0)))} selected`
    : `/ ${formatDuration(duration)}`;

  const finish = (commit: boolean) => {
    const text = editing;
    setEditing(null);
    requestAnimationFrame(() => button.current?.focus());
    if (!commit || text === null || text === initial.current) return;
    const value = parseTimecode(text, fps);
    if (!Number.isFinite(value)) return;
    const s = useAppStore.getState();
    s.setPlaying(false);
    s.setCurrentTime(seekToFrame(value, fps, s.duration));
  };

  if (editing !== null) {
    return (
      <span className="time-display is-editing">
        <input
          className="tl-input num"
          aria-label="Go to time (seconds or m:ss)"
          autoFocus
          value={editing}
          onFocus={(e) => e.currentTarget.select()}
          onChange={(e) => setEditing(e.target.value)}
          onBlur={() => finish(true)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') finish(true);
            if (e.key === 'Escape') {
              e.stopPropagation();
              finish(false);
            }
          }}
        />
        <span className="tl-affix">s</span>
      </span>
    );
  }
  return (
    <button
      ref={button}
      type="button"
      className="time-display"
      title="Click to type a time (seconds or m:ss)"
      aria-label={`Current time ${timecode} — click to type a time`}
      onClick={() => {
        initial.current = t.toFixed(2);
        setEditing(initial.current);
      }}
    >
      <span className="num time-main">{timecode}</span>
      <span className="num time-sub">{below}</span>
    </button>
  );
}
