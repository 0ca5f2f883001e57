import { type KeyboardEvent, type PointerEvent, useRef, useState } from 'react';
import { useAppStore } from '../../app/store';
import { formatTimecode } from '../../telemetry/format';
import { seekTo } from './playbackActions';
import { type SyncWindow, frameIndex, seekToFrame } from './timeMath';

export function Scrubber({ window: win }: { window: SyncWindow }) {
  const t = useAppStore((s) => s.currentTime);
  const duration = useAppStore((s) => s.duration);
  const fps = useAppStore((s) => s.project.fps);
  const inPoint = useAppStore((s) => s.project.inPoint);
  const outPoint = useAppStore((s) => s.project.outPoint);
  const track = useRef<HTMLDivElement>(null);
  const [hover, setHover] = useState<{ x: number; t: number } | null>(null);
  const pos = (time: number) => `${((time - win.start) / win.span) * 100}%`;
  const timeAt = (clientX: number) => {
    const r = track.current!.getBoundingClientRect();
    return win.start + ((clientX - r.left) / Math.max(1, r.width)) * win.span;
  };
  const seek = (e: PointerEvent) => seekTo(timeAt(e.clientX));

  const onKey = (e: KeyboardEvent) => {
    const from = frameIndex(t, fps) / (fps || 30);
    const frame = 1 / (fps || 30);
    const moves: Record<string, number | undefined> = {
      ArrowLeft: e.shiftKey ? -1 : -frame, ArrowRight: e.shiftKey ? 1 : frame, PageDown: -1, PageUp: 1,
    };
    let target: number | undefined;
    if (e.key in moves) target = from + moves[e.key]!;
    else if (e.key === 'Home') target = 0;
    else if (e.key === 'End') target = duration;
    if (target === undefined) return;
    e.preventDefault();
    e.stopPropagation();
    const s = useAppStore.getState();
    s.setPlaying(false);
    s.setCurrentTime(seekToFrame(target, fps, duration));
  };

  return (
    <div
      ref={track}
      className="scrubber"
      role="slider"
      tabIndex={0}
      aria-label="Playhead"
      aria-valuemin={0}
      aria-valuemax={duration}
      aria-valuenow={t}
      aria-valuetext={formatTimecode(t, fps)}
      onKeyDown={onKey}
      onPointerDown={(e) => {
        e.currentTarget.setPointerCapture(e.pointerId);
        seek(e);
      }}
      onPointerMove={(e) => {
        const at = timeAt(e.clientX);
        const r = track.current!.getBoundingClientRect();
        setHover(at >= 0 && at <= duration ? { x: e.clientX - r.left, t: at } : null);
        if (e.buttons & 1) seek(e);
      }}
      onPointerLeave={() => setHover(null)}
    >
      <div className="scrub-video" style={{ left: pos(0), width: `${(duration / win.span) * 100}%` }}>
        <div className="scrub-played" style={{ width: `${duration > 0 ? (t / duration) * 100 : 0}%` }} />
      </div>
      {inPoint !== undefined ? <div className="scrub-shade" style={{ left: pos(0), width: `${(inPoint / win.span) * 100}%` }} /> : null}
      {outPoint !== undefined ? (
        <div className="scrub-shade" style={{ left: pos(outPoint), width: `${((duration - outPoint) / win.span) * 100}%` }} />
      ) : null}
      {inPoint !== undefined ? <div className="scrub-marker is-in" style={{ left: pos(inPoint) }} /> : null}
      {outPoint !== undefined ? <div className="scrub-marker is-out" style={{ left: pos(outPoint) }} /> : null}
      <div className="scrub-knob" style={{ left: pos(t) }} />
      {hover ? <div className="scrub-tip num" style={{ left: hover.x }}>{formatTimecode(hover.t, fps)}</div> : null}
    </div>
  );
}
