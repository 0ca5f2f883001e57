// The video and every source as bars on one time axis; dragging a source bar
// shifts its offset, one undo step per drag.
import { Plus } from 'lucide-react';
import { type PointerEvent, useRef } from 'react';
import { type Source, sourceLabel, useAppStore } from '../../app/store';
import { importVideo } from '../importing/useImport';
import { Sparkline } from './Sparkline';
import { type SyncWindow, snapOffset, sourceEnd } from './timeMath';
import { seekTo } from './playbackActions';
import { baseName } from '../../app/pathName';

export function offsetPill(source: Pick<Source, 'offsetSec' | 'stretch'>): string {
  const sign = source.offsetSec >= 0 ? '+' : '−';
  const scale = source.stretch !== 1 ? ` · ${(source.stretch * 100).toFixed(0)}%` : '';
  return `${sign}${Math.abs(source.offsetSec).toFixed(2)} s${scale}`;
}

function LanePlayhead({ win }: { win: SyncWindow }) {
  const t = useAppStore((s) => s.currentTime);
  return <div className="lane-playhead" style={{ left: `${((t - win.start) / win.span) * 100}%` }} />;
}

function useLaneSeek(win: SyncWindow) {
  const dragging = useRef(false);
  const timeAt = (e: PointerEvent, el: HTMLElement) => {
    const r = el.getBoundingClientRect();
    return win.start + ((e.clientX - r.left) / Math.max(1, r.width)) * win.span;
  };
  return {
    dragging,
    onPointerDown: (e: PointerEvent<HTMLDivElement>) => {
      if (e.button !== 0) return;
      e.currentTarget.setPointerCapture(e.pointerId);
      seekTo(timeAt(e, e.currentTarget), false);
    },
    onPointerMove: (e: PointerEvent<HTMLDivElement>) => {
      if (e.buttons & 1 && !dragging.current) seekTo(timeAt(e, e.currentTarget), false);
    },
  };
}

function SourceLane({ source, index, win, draggable }: { source: Source; index: number; win: SyncWindow; draggable: boolean }) {
  const seek = useLaneSeek(win);
  const drag = useRef<{ x: number; offset: number; scale: number; key: string } | null>(null);
  const end = sourceEnd(source);
  const label = sourceLabel(source, index).replace(/^T\d+ · /, '');
  const pill = offsetPill(source);
  const left = ((source.offsetSec - win.start) / win.span) * 100;
  const width = ((end - source.offsetSec) / win.span) * 100;
  const visibleLeft = Math.max(0, -left);
  return (
    <div className="lane">
      <div className="lane-label"><span className="lane-badge">T{index + 1}</span> Telemetry</div>
      <div className="lane-track" {...seek}>
        <div
          className={`lane-bar is-source${draggable ? ' is-draggable' : ''}`}
          style={{ left: `${left}%`, width: `${width}%` }}
          title={draggable ? `${label} · ${pill} — drag to sync (Shift: no snapping)` : 'Load a video or a second file to sync'}
          onPointerDown={(e) => {
            if (!draggable || e.button !== 0) return;
            e.stopPropagation();
            e.currentTarget.setPointerCapture(e.pointerId);
            const s = useAppStore.getState();
            s.setPlaying(false);
            const track = e.currentTarget.parentElement!.getBoundingClientRect();
            drag.current = { x: e.clientX, offset: source.offsetSec, scale: win.span / Math.max(1, track.width), key: `sync:${source.id}:${e.timeStamp}` };
            seek.dragging.current = true;
          }}
          onPointerMove={(e) => {
            const d = drag.current;
            if (!d || !(e.buttons & 1)) return;
            e.stopPropagation();
            const s = useAppStore.getState();
            let offset = d.offset + (e.clientX - d.x) * d.scale;
            if (!e.shiftKey) offset = snapOffset(offset, end - source.offsetSec, s.duration, d.scale);
            offset = Math.round(offset * 1000) / 1000;
            const current = s.sources.find((x) => x.id === source.id);
            if (current && current.offsetSec !== offset) s.updateSource(source.id, { offsetSec: offset }, d.key);
          }}
          onPointerUp={() => {
            drag.current = null;
            seek.dragging.current = false;
          }}
        >
          <Sparkline track={source.track} />
          <span className="lane-bar-label" style={{ marginLeft: `${width > 0 ? (visibleLeft / width) * 100 : 0}%` }}>
            {label} <span className="pill num">{pill}</span>
          </span>
        </div>
        <LanePlayhead win={win} />
      </div>
    </div>
  );
}

export function SyncLanes({ win }: { win: SyncWindow }) {
  const videoPath = useAppStore((s) => s.project.videoPath);
  const duration = useAppStore((s) => s.duration);
  const sources = useAppStore((s) => s.sources);
  const importing = useAppStore((s) => s.importing);
  const seek = useLaneSeek(win);
  const draggable = !!videoPath || sources.length > 1;
  return (
    <div className="sync-lanes" aria-label="Sync lanes">
      <div className="lane">
        <div className="lane-label"><span className="lane-badge">V1</span> Video</div>
        <div className="lane-track" {...seek}>
          {videoPath ? (
            <div className="lane-bar is-video" title={videoPath}
              style={{ left: `${((0 - win.start) / win.span) * 100}%`, width: `${(duration / win.span) * 100}%` }}>
              <span className="lane-bar-label">{baseName(videoPath)}</span>
            </div>
          ) : (
            <button type="button" className="tl-btn lane-add" disabled={importing}
              onPointerDown={(e) => e.stopPropagation()} onClick={() => void importVideo()}>
              <Plus size={12} aria-hidden="true" /> Add video to sync
            </button>
          )}
          <LanePlayhead win={win} />
        </div>
      </div>
      {sources.map((source, i) => <SourceLane key={source.id} source={source} index={i} win={win} draggable={draggable} />)}
    </div>
  );
}
