import { memo, type KeyboardEvent, type PointerEvent } from 'react';
import { ARROW_KEY_OWNER_ATTR } from '../../app/focus/typingTarget';
import { type Clip, type Gauge, frameOf, newClipId, snapToFrame, useAppStore } from '../../app/store';
import { type DragKind, keyMarkers, visibleClips } from './clipDrag';
import { blockText } from './clipText';

export interface LaneHandlers {
  onBlockDown(e: PointerEvent<HTMLElement>, clip: Clip, kind: DragKind): void;
}

interface Props {
  gauge: Gauge;
  top: number;
  height: number;
  pps: number;
  fromPx: number;
  toPx: number;
  selected: readonly string[];
  dragging: string | null;
  fps: number;
  handlers: LaneHandlers;
}

const modHeld = (e: { shiftKey: boolean; ctrlKey: boolean; metaKey: boolean }) => e.shiftKey || e.ctrlKey || e.metaKey;

function onBlockKey(e: KeyboardEvent<HTMLElement>, clip: Clip) {
  const s = useAppStore.getState();
  if (e.key === 'Enter' || e.key === ' ') {
    e.preventDefault();
    s.selectClips([clip.id], modHeld(e));
    return;
  }
  if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
  e.preventDefault();
  if (!s.selectedClipIds.includes(clip.id)) s.selectClips([clip.id]);
  const step = e.shiftKey ? 1 : frameOf(s.project.fps);
  useAppStore.getState().nudgeClips(e.key === 'ArrowLeft' ? -step : step);
}

export function addClipAtPlayhead(gauge: Gauge): void {
  const s = useAppStore.getState();
  const d = s.duration > 0 ? s.duration : 10;
  const frame = frameOf(s.project.fps);
  const start = snapToFrame(Math.min(Math.max(0, s.currentTime), Math.max(0, d - frame)), s.project.fps);
  s.addClip(gauge.id, { id: newClipId(), start, end: Math.min(d, start + 2), channels: {} });
}

export const TimelineLane = memo(function TimelineLane(props: Props) {
  const { gauge, top, height, pps, fromPx, toPx, selected, dragging, fps, handlers } = props;
  const timeline = gauge.timeline;
  const style = { top, height };
  if (!timeline?.enabled) {
    return (
      <div className="tl-lane is-off" style={style} data-gauge-lane={gauge.id}>
        <button
          type="button" className="tl-lane-off-btn"
          onClick={() => useAppStore.getState().setGaugeTimelineEnabled(gauge.id, true)}
        >
          Always visible — click to animate
        </button>
      </div>
    );
  }
  if (timeline.clips.length === 0) {
    return (
      <div className="tl-lane is-empty" style={style} data-gauge-lane={gauge.id} data-lane-space="">
        <span className="tl-lane-note">Hidden — no clips</span>
        <button type="button" className="link-btn tl-lane-add" onClick={() => addClipAtPlayhead(gauge)}> Add clip at playhead</button>
      </div>
    );
  }
  const shown = visibleClips(timeline.clips, pps, fromPx, toPx, dragging);
  return (
    <div className="tl-lane" style={style} data-gauge-lane={gauge.id} data-lane-space="">
      {shown.map((clip) => {
        const x = clip.start * pps;
        const w = Math.max(4, (clip.end - clip.start) * pps);
        const text = blockText(clip, gauge, fps);
        const isSelected = selected.includes(clip.id);
        return (
          <div
            key={clip.id}
            className={`tl-block${isSelected ? ' is-selected' : ''}`}
            style={{ left: x, width: w }}
            role="button"
            tabIndex={0}
            aria-pressed={isSelected}
            aria-label={text.name}
            title={text.tooltip}
            data-clip-id={clip.id}
            {...{ [ARROW_KEY_OWNER_ATTR]: '' }}
            onPointerDown={(e) => handlers.onBlockDown(e, clip, 'move')}
            onKeyDown={(e) => onBlockKey(e, clip)}
            onDoubleClick={(e) => e.stopPropagation()}
          >
            <span className="tl-block-text">{text.text}</span>
            {w > 12 ? keyMarkers(clip, pps).map((px) => (
              <span key={px} className="tl-key-diamond" style={{ left: px }} aria-hidden="true" />
            )) : null}
            <span className="tl-edge is-left" data-edge="left" onPointerDown={(e) => handlers.onBlockDown(e, clip, 'left')} />
            <span className="tl-edge is-right" data-edge="right" onPointerDown={(e) => handlers.onBlockDown(e, clip, 'right')} />
          </div>
        );
      })}
    </div>
  );
});
