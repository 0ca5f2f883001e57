import { BoxSelect, ClipboardPaste, Copy, CopyPlus, Lightbulb, Scissors, Spline, Trash2, ZoomIn, ZoomOut } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { IconButton, MOD_KEY } from '../../app/controls';
import { splittableClips, useAppStore } from '../../app/store';
import { runTimelineAction } from './timelineKeys';

export const TIMELINE_TIPS: readonly string[] = [
  'Drag a clip to move it; drag its edges to set in / out',
  'Double-click empty track space to add a clip',
  `S or ${MOD_KEY}B splits at the playhead`,
  `${MOD_KEY}C / ${MOD_KEY}X / ${MOD_KEY}V / ${MOD_KEY}D · Del to manage clips · ${MOD_KEY}A selects all`,
  'Click empty track space to seek; drag to box-select',
  '⌘ / Ctrl + scroll zooms · ⌥ / Alt + scroll pans sideways',
  '← / → nudge a focused clip a frame (Shift = 1 s)',
  "Drag the timeline's top edge to resize it",
];

export interface ZoomControls {
  z: number;
  maxZoom: number;
  slider: number;
  zoomBy(factor: number): void;
  setSlider(value: number): void;
  fit(): void;
}

interface Props {
  zoom: ZoomControls;
  curves: boolean;
  onCurves(): void;
  tipsOpen: boolean;
  setTipsOpen(open: boolean): void;
  compact?: boolean;
}

function TipsPopover({ onClose }: { onClose(): void }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onDown = (e: PointerEvent) => {
      if (ref.current && !ref.current.parentElement?.contains(e.target as Node)) onClose();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        onClose();
      }
    };
    window.addEventListener('pointerdown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [onClose]);
  return (
    <div className="tl-tips" ref={ref} role="dialog" aria-label="Timeline tips">
      <ul>{TIMELINE_TIPS.map((t) => <li key={t}>{t}</li>)}</ul>
    </div>
  );
}

export function TimelineToolbar({ zoom, curves, onCurves, tipsOpen, setTipsOpen, compact }: Props) {
  const selected = useAppStore((s) => s.selectedClipIds.length);
  const canSplit = useAppStore((s) => splittableClips(s).length > 0);
  return (
    <div className={`tl-toolbar${compact ? ' is-compact' : ''}`}>
      <span className="tl-toolbar-title">Animation timeline</span>
      <span className="badge" title="The animation timeline is in beta — expect rough edges.">Beta</span>
      <span className="tl-toolbar-sep" />
      <IconButton label="Split at playhead" shortcut="S" disabled={!canSplit} onClick={() => runTimelineAction('split')}><Scissors size={14} /></IconButton>
      <IconButton label="Copy" shortcut={`${MOD_KEY}C`} onClick={() => runTimelineAction('copy')}><Copy size={14} /></IconButton>
      <IconButton label="Paste at playhead" shortcut={`${MOD_KEY}V`} onClick={() => runTimelineAction('paste')}><ClipboardPaste size={14} /></IconButton>
      <IconButton label="Duplicate" shortcut={`${MOD_KEY}D`} onClick={() => runTimelineAction('duplicate')}><CopyPlus size={14} /></IconButton>
      <IconButton label="Delete" shortcut="Del" danger onClick={() => runTimelineAction('remove')}><Trash2 size={14} /></IconButton>
      <IconButton label="Select all clips" shortcut={`${MOD_KEY}A`} onClick={() => runTimelineAction('selectAll')}><BoxSelect size={14} /></IconButton>
      <button
        type="button" className={`tl-btn tl-curves-btn${curves ? ' is-on' : ''}`} aria-pressed={curves}
        title="Show keyframe curves for the selected clip" onClick={onCurves}
      >
        <Spline size={13} aria-hidden="true" /> Curves
      </button>
      <span className="tl-toolbar-count num">{selected} selected</span>
      <span className="tl-toolbar-fill" />
      <IconButton label="Zoom out" disabled={zoom.z <= 1 + 1e-9} onClick={() => zoom.zoomBy(1 / 1.5)}><ZoomOut size={14} /></IconButton>
      <input
        type="range" className="tl-zoom-slider" min={0} max={1} step={0.01} value={zoom.slider}
        aria-label="Zoom" title="Zoom (⌘ / Ctrl + scroll)" onChange={(e) => zoom.setSlider(Number(e.currentTarget.value))}
      />
      <IconButton label="Zoom in" disabled={zoom.z >= zoom.maxZoom - 1e-9} onClick={() => zoom.zoomBy(1.5)}><ZoomIn size={14} /></IconButton>
      <button type="button" className="tl-btn" title="Fit whole timeline" onClick={zoom.fit}>Fit</button>
      <span className="tl-tips-anchor">
        <IconButton label="Timeline tips" pressed={tipsOpen} onClick={() => setTipsOpen(!tipsOpen)}><Lightbulb size={14} /></IconButton>
        {tipsOpen ? <TipsPopover onClose={() => setTipsOpen(false)} /> : null}
      </span>
    </div>
  );
}
