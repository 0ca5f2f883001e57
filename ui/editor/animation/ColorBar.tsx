import { Trash2 } from 'lucide-react';
import { type PointerEvent, useRef } from 'react';
import { ColorInput, IconButton, Select } from '../../app/controls';
import { type Keyframe, snapToFrame, useAppStore } from '../../app/store';
import { clamp } from '../../gauges/keyframes/ease';
import { colorAt } from '../../gauges/keyframes/keys';
import { EASE_OPTIONS, easePatch } from './CurveControls';
import { colorStops } from './curveView';

interface Props {
  clipId: string;
  channelKey: string;
  keys: readonly Keyframe[];
  F: number;
  playhead: number;
  height: number;
  fps: number;
  width: number;
  fallback: string;
  selected: string | null;
  onSelect(id: string | null): void;
  onAdd(t: number): void;
  setPreview(keys: Keyframe[] | null): void;
}

export function ColorBar(props: Props) {
  const { clipId, channelKey, keys, F, playhead, height, fps, fallback, selected, onSelect, onAdd, setPreview } = props;
  const bar = useRef<HTMLDivElement>(null);
  const drag = useRef<{ id: string; t: number } | null>(null);
  const barHeight = clamp(height - 56, 18, 28);
  const s = useAppStore.getState;
  const timeAt = (clientX: number) => {
    const r = bar.current?.getBoundingClientRect();
    if (!r || r.width <= 0) return 0;
    return clamp(((clientX - r.left) / r.width) * F, 0, F);
  };
  const original = () => {
    const clip = s().gauges.flatMap((g) => g.timeline?.clips ?? []).find((c) => c.id === clipId);
    return clip?.channels[channelKey]?.keys ?? [];
  };

  const onStopDown = (e: PointerEvent<HTMLButtonElement>, k: Keyframe) => {
    e.stopPropagation();
    onSelect(k.id);
    drag.current = { id: k.id, t: k.t };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onStopMove = (e: PointerEvent<HTMLButtonElement>) => {
    const d = drag.current;
    if (!d) return;
    d.t = Math.min(F, snapToFrame(timeAt(e.clientX), fps));
    setPreview(original().map((k) => (k.id === d.id ? { ...k, t: d.t } : k)));
  };
  const onStopUp = () => {
    const d = drag.current;
    drag.current = null;
    if (!d) return;
    setPreview(null);
    const before = original().find((k) => k.id === d.id);
    if (before && before.t !== d.t) s().updateKeyframe(clipId, channelKey, d.id, { t: d.t });
  };

  const background = colorStops(keys, F, fallback, (t) => colorAt(keys, t, fallback));
  const sel = keys.find((k) => k.id === selected) ?? null;
  return (
    <>
      <div
        ref={bar} className="tl-colorbar" style={{ height: barHeight, background }}
        title="Double-click (or press Enter) to add a colour stop"
        onDoubleClick={(e) => onAdd(timeAt(e.clientX))}
      >
        <span className="tl-colorbar-playhead" style={{ left: `${(playhead / F) * 100}%` }} />
        {keys.map((k) => (
          <button
            key={k.id} type="button" className={`tl-colorstop${k.id === selected ? ' is-selected' : ''}`}
            style={{ left: `${(k.t / F) * 100}%`, background: k.color }}
            aria-label={`Colour stop at ${k.t.toFixed(2)} s`} title={`${k.t.toFixed(2)}s`}
            onPointerDown={(e) => onStopDown(e, k)} onPointerMove={onStopMove} onPointerUp={onStopUp} onPointerCancel={onStopUp}
            onDoubleClick={(e) => e.stopPropagation()}
          />
        ))}
      </div>
      {sel ? (
        <div className="tl-curve-foot">
          <ColorInput label="Stop colour" value={sel.color ?? fallback} onChange={(color) => s().updateKeyframe(clipId, channelKey, sel.id, { color })} />
          <Select label="Ease" value={sel.ease} options={EASE_OPTIONS} width="7.5rem" onChange={(ease) => s().updateKeyframe(clipId, channelKey, sel.id, easePatch(sel, ease))} />
          <span className="num">{sel.t.toFixed(2)}s</span>
          <IconButton label="Delete stop" shortcut="Del" danger onClick={() => {
            s().removeKeyframe(clipId, channelKey, sel.id);
            onSelect(null);
          }}>
            <Trash2 size={13} />
          </IconButton>
        </div>
      ) : (
        <div className="tl-curve-foot"><span className="tl-hint">Double-click the bar to add a stop · drag stops to retime</span></div>
      )}
    </>
  );
}
