// One channel of one clip as a graph of its keys (scalar channels) or as a
// colour bar (colour channels). Drags preview locally and commit once on
// release, so each is one undo step.
import { type KeyboardEvent, type PointerEvent, useLayoutEffect, useRef, useState } from 'react';
import { ARROW_KEY_OWNER_ATTR } from '../../app/focus/typingTarget';
import { type Keyframe, findClip, frameOf, newId, snapToFrame, useAppStore } from '../../app/store';
import { clamp } from '../../gauges/keyframes/ease';
import { colorAt, scalarAt, sortedKeys } from '../../gauges/keyframes/keys';
import { type ChannelDef, animationChannel } from '../../gauges/render';
import { ColorBar } from './ColorBar';
import { CurveControls } from './CurveControls';
import {
  CURVE_PAD, bezierFromPointer, bezierHandles, clusterFocus, curvePath, curveView, keyClusterWindow, timeOfX, valueOfY, xOfTime,
  yOfValue,
} from './curveView';

export const FALLBACK_CHANNEL: ChannelDef = {
  key: '', label: 'Channel', kind: 'scalar', default: 0, min: 0, max: 1, identity: 0, unit: '', format: (v) => v.toFixed(2), laneColor: '#9aa3ad',
};

export function channelDef(key: string, kind: 'scalar' | 'color' = 'scalar'): ChannelDef {
  return animationChannel(key) ?? { ...FALLBACK_CHANNEL, key, label: key, kind };
}

interface Props {
  clipId: string;
  channelKey: string;
  height?: number;
  wide?: boolean;
}

type Drag =
  | { kind: 'key'; id: string; x0: number; y0: number; t: number; v: number }
  | { kind: 'handle'; id: string; which: 0 | 1; bezier: [number, number, number, number] };

function useMeasuredWidth(ref: React.RefObject<HTMLDivElement | null>): number {
  const [width, setWidth] = useState(320);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    if (el.clientWidth > 0) setWidth(el.clientWidth);
    const observer = new ResizeObserver(() => {
      if (el.clientWidth > 0) setWidth(el.clientWidth);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

export function CurveEditor({ clipId, channelKey, height = 96, wide }: Props) {
  const gauges = useAppStore((s) => s.gauges);
  const found = findClip(gauges, clipId);
  const currentTime = useAppStore((s) => s.currentTime);
  const fps = useAppStore((s) => s.project.fps);
  const [selected, setSelected] = useState<string | null>(null);
  const [preview, setPreview] = useState<Keyframe[] | null>(null);
  const [mode, setMode] = useState<'keys' | 'whole'>('keys');
  const area = useRef<HTMLDivElement>(null);
  const width = useMeasuredWidth(area);
  const drag = useRef<Drag | null>(null);
  const channel = found?.clip.channels[channelKey];
  if (!found || !channel) return null;
  const clip = found.clip;
  const def = channelDef(channelKey, channel.kind);
  const F = Math.max(0.000001, clip.end - clip.start);
  const playhead = clamp(currentTime - clip.start, 0, F);
  const keys = sortedKeys(preview ?? channel.keys);
  const selectedKey = keys.find((k) => k.id === selected) ?? null;
  const isColor = channel.kind === 'color';
  const fallbackColor = def.defaultColor || '#ffffff';
  const s = useAppStore.getState;

  const addKey = (t: number, v?: number, color?: string) => {
    const key: Keyframe = isColor
      ? { id: newId('kf'), t, color: color ?? colorAt(channel.keys, t, fallbackColor), ease: 'linear' }
      : { id: newId('kf'), t, v: v ?? scalarAt(channel.keys, t, def.identity), ease: 'easeInOut' };
    s().addKeyframe(clipId, channelKey, channel.kind, key);
    setSelected(key.id);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const tag = (e.target as HTMLElement).tagName;
    if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') return;
    if ((e.key === 'Delete' || e.key === 'Backspace') && selected) {
      e.preventDefault();
      s().removeKeyframe(clipId, channelKey, selected);
      setSelected(null);
    } else if (e.key === 'Escape' && selected) {
      e.preventDefault();
      setSelected(null);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const near = channel.keys.find((k) => Math.abs(k.t - playhead) <= frameOf(fps) / 2);
      if (near) setSelected(near.id);
      else addKey(playhead);
    }
  };

  const cluster = keyClusterWindow(keys.map((k) => k.t), F, clusterFocus(selectedKey?.t ?? null, playhead, F));
  const graphHeight = height;
  const view = curveView(def, keys, F, width, graphHeight, mode === 'keys' ? cluster : null);

  const local = (e: { clientX: number; clientY: number }) => {
    const r = area.current?.getBoundingClientRect();
    return { x: e.clientX - (r?.left ?? 0), y: e.clientY - (r?.top ?? 0) };
  };

  const startKeyDrag = (e: PointerEvent, k: Keyframe) => {
    e.stopPropagation();
    e.preventDefault();
    area.current?.focus({ preventScroll: true });
    setSelected(k.id);
    const p = local(e);
    drag.current = { kind: 'key', id: k.id, x0: p.x, y0: p.y, t: k.t, v: k.v ?? 0 };
    (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
  };

  const startHandleDrag = (e: PointerEvent, which: 0 | 1, k: Keyframe) => {
    e.stopPropagation();
    e.preventDefault();
    drag.current = { kind: 'handle', id: k.id, which, bezier: [...(k.bezier ?? [0.42, 0, 0.58, 1])] as [number, number, number, number] };
    (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
  };

  const neighbours = (id: string) => {
    const i = keys.findIndex((k) => k.id === id);
    return i >= 0 && i + 1 < keys.length ? [keys[i], keys[i + 1]] as const : null;
  };

  const onMove = (e: PointerEvent) => {
    const d = drag.current;
    if (!d) return;
    const p = local(e);
    const base = channel.keys;
    if (d.kind === 'key') {
      let t = Math.min(F, Math.max(0, snapToFrame(timeOfX(view, p.x), fps)));
      let v = valueOfY(view, p.y);
      if (e.shiftKey) {
        if (Math.abs(p.x - d.x0) >= Math.abs(p.y - d.y0)) v = d.v;
        else t = d.t;
      }
      setPreview(base.map((k) => (k.id === d.id ? { ...k, t, v } : k)));
    } else {
      const pair = neighbours(d.id);
      if (!pair) return;
      const from = { x: xOfTime(view, pair[0].t), y: yOfValue(view, pair[0].v ?? 0) };
      const to = { x: xOfTime(view, pair[1].t), y: yOfValue(view, pair[1].v ?? 0) };
      const [bx, by] = bezierFromPointer(p, from, to, graphHeight);
      const bezier = [...d.bezier] as [number, number, number, number];
      bezier[d.which * 2] = bx;
      bezier[d.which * 2 + 1] = by;
      d.bezier = bezier;
      setPreview(base.map((k) => (k.id === d.id ? { ...k, bezier } : k)));
    }
  };

  const onUp = () => {
    const d = drag.current;
    drag.current = null;
    if (!d || !preview) {
      setPreview(null);
      return;
    }
    const moved = preview.find((k) => k.id === d.id);
    if (moved) {
      const patch = d.kind === 'key' ? { t: moved.t, v: moved.v } : { bezier: moved.bezier };
      s().updateKeyframe(clipId, channelKey, d.id, patch);
    }
    setPreview(null);
  };

  const name = `${def.label} curve — Enter adds a key at the playhead; select a key and press Delete to remove it`;
  const common = {
    ref: area, tabIndex: 0, className: `tl-curve${wide ? ' is-wide' : ''}${channel.enabled ? '' : ' is-off'}`,
    'aria-label': name, 'data-curve-editor': '', [ARROW_KEY_OWNER_ATTR]: '', onKeyDown,
  };

  if (isColor) {
    return (
      <div {...common}>
        <ColorBar
          clipId={clipId} channelKey={channelKey} keys={keys} F={F} playhead={playhead} height={height} fps={fps}
          fallback={fallbackColor} selected={selected} onSelect={setSelected} onAdd={(t) => addKey(t)}
          setPreview={setPreview} width={width}
        />
      </div>
    );
  }

  const handles = selectedKey && selectedKey.ease === 'bezier' ? neighbours(selectedKey.id) : null;
  let handlePoints: ReturnType<typeof bezierHandles> | null = null;
  let ends: { x: number; y: number }[] = [];
  if (handles) {
    ends = [
      { x: xOfTime(view, handles[0].t), y: yOfValue(view, handles[0].v ?? 0) },
      { x: xOfTime(view, handles[1].t), y: yOfValue(view, handles[1].v ?? 0) },
    ];
    handlePoints = bezierHandles(ends[0], ends[1], handles[0].bezier);
  }
  const inWindow = (t: number) => t >= view.t0 - 1e-9 && t <= view.t1 + 1e-9;

  return (
    <div {...common}>
      {cluster ? (
        <div className="tl-curve-modes" role="group" aria-label="Curve view">
          <button type="button" className={`tl-segment${mode === 'keys' ? ' is-selected' : ''}`} aria-pressed={mode === 'keys'} title="Zoom onto the keyframes" onClick={() => setMode('keys')}>Keys</button>
          <button type="button" className={`tl-segment${mode === 'whole' ? ' is-selected' : ''}`} aria-pressed={mode === 'whole'} title="Show the whole clip" onClick={() => setMode('whole')}>Whole clip</button>
        </div>
      ) : null}
      <svg
        className="tl-curve-graph" width={width} height={graphHeight}
        onPointerMove={onMove} onPointerUp={onUp} onPointerCancel={onUp}
        onDoubleClick={(e) => {
          const p = local(e);
          addKey(timeOfX(view, p.x), valueOfY(view, p.y));
        }}
        onPointerDown={() => area.current?.focus({ preventScroll: true })}
      >
        <line
          x1={CURVE_PAD} x2={width - CURVE_PAD} y1={yOfValue(view, def.identity)} y2={yOfValue(view, def.identity)}
          stroke="rgba(255,255,255,0.10)" strokeDasharray="3 3"
        />
        <path d={curvePath(keys, view, def.identity)} fill="none" stroke={def.laneColor} strokeWidth={1.6} />
        {playhead >= view.t0 && playhead <= view.t1 ? (
          <line x1={xOfTime(view, playhead)} x2={xOfTime(view, playhead)} y1={0} y2={graphHeight} stroke="#f2660f" strokeOpacity={0.7} strokeWidth={1} />
        ) : null}
        {handlePoints ? handlePoints.map((pt, i) => (
          <g key={i}>
            <line x1={ends[i].x} y1={ends[i].y} x2={pt.x} y2={pt.y} stroke="rgba(255,255,255,0.45)" strokeWidth={1} />
            <circle
              cx={pt.x} cy={pt.y} r={4} fill="#0b0c0e" stroke="#f2660f" strokeWidth={1.25} className="tl-curve-handle"
              onPointerDown={(e) => startHandleDrag(e, i as 0 | 1, handles![0])}
            />
          </g>
        )) : null}
        {keys.filter((k) => inWindow(k.t)).map((k) => {
          const isSel = k.id === selected;
          return (
            <circle
              key={k.id} cx={xOfTime(view, k.t)} cy={yOfValue(view, k.v ?? 0)} r={isSel ? 5 : 4}
              fill={isSel ? '#f2660f' : def.laneColor} stroke="#0b0c0e" strokeWidth={1.25} tabIndex={0}
              role="button" aria-label={`Keyframe at ${k.t.toFixed(2)} s, ${def.format(k.v ?? 0)}`}
              className="tl-curve-key" onPointerDown={(e) => startKeyDrag(e, k)} onFocus={() => setSelected(k.id)}
            />
          );
        })}
      </svg>
      <CurveControls
        clipId={clipId} channelKey={channelKey} def={def} selectedKey={selectedKey} F={F} fps={fps}
        valueAtPlayhead={scalarAt(channel.keys, playhead, def.identity)} onDeleted={() => setSelected(null)}
      />
    </div>
  );
}
