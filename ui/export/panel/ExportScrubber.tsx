// Play, scrub and set the in- and out-point without leaving the panel.
import { Pause, Play } from 'lucide-react';
import type { KeyboardEvent, PointerEvent } from 'react';
import { useAppStore } from '../../app/store';
import { formatDuration, formatTimecode } from '../../telemetry/format';

export interface ScrubSegment {
  inSec: number;
  outSec: number;
}

interface Props {
  segments: readonly ScrubSegment[];
  ticks: readonly number[];
  disabled: boolean;
}

export function ExportScrubber({ segments, ticks, disabled }: Props) {
  const duration = useAppStore((s) => s.duration);
  const t = useAppStore((s) => s.currentTime);
  const playing = useAppStore((s) => s.playing);
  const fps = useAppStore((s) => s.project.fps);
  const inPoint = useAppStore((s) => s.project.inPoint);
  const outPoint = useAppStore((s) => s.project.outPoint);
  const s = () => useAppStore.getState();
  const at = (sec: number) => `${duration > 0 ? (Math.min(duration, Math.max(0, sec)) / duration) * 100 : 0}%`;
  const seek = (sec: number) => s().setCurrentTime(Math.min(duration, Math.max(0, sec)));
  const fromPointer = (e: PointerEvent<HTMLDivElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    seek(((e.clientX - box.left) / Math.max(1, box.width)) * duration);
  };
  const onKey = (e: KeyboardEvent) => {
    const step = e.shiftKey ? 1 : 1 / (fps || 30);
    if (e.key === 'ArrowLeft') seek(t - step);
    else if (e.key === 'ArrowRight') seek(t + step);
    else return;
    e.preventDefault();
  };
  return (
    <div className="export-scrubber">
      <button type="button" className="tl-icon-btn" aria-label={playing ? 'Pause' : 'Play'} disabled={disabled}
        onClick={() => s().setPlaying(!playing)}>
        {playing ? <Pause size={14} /> : <Play size={14} />}
      </button>
      <div
        className="export-scrub-track"
        role="slider"
        tabIndex={disabled ? -1 : 0}
        aria-label="Playhead"
        aria-valuemin={0}
        aria-valuemax={duration}
        aria-valuenow={t}
        aria-valuetext={formatTimecode(t, fps)}
        onKeyDown={onKey}
        onPointerDown={(e) => {
          if (disabled) return;
          e.currentTarget.setPointerCapture?.(e.pointerId);
          fromPointer(e);
        }}
        onPointerMove={(e) => {
          if (!disabled && e.buttons & 1) fromPointer(e);
        }}
      >
        {segments.map((g, i) => (
          <div key={i} className="export-scrub-seg" style={{ left: at(g.inSec), width: `calc(${at(g.outSec)} - ${at(g.inSec)})` }} />
        ))}
        {ticks.map((x, i) => <div key={`t${i}`} className="export-scrub-tick" style={{ left: at(x) }} />)}
        {inPoint !== undefined ? <div className="export-scrub-mark is-in" style={{ left: at(inPoint) }} /> : null}
        {outPoint !== undefined ? <div className="export-scrub-mark is-out" style={{ left: at(outPoint) }} /> : null}
        <div className="export-scrub-head" style={{ left: at(t) }} />
      </div>
      <span className="export-scrub-time">{formatTimecode(t, fps)} <span className="is-dim">/ {formatDuration(duration)}</span></span>
      <button type="button" className="tl-btn" disabled={disabled} onClick={() => s().setProject({ inPoint: t })}>In</button>
      <button type="button" className="tl-btn" disabled={disabled} onClick={() => s().setProject({ outPoint: t })}>Out</button>
    </div>
  );
}
