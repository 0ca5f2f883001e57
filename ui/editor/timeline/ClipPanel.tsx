// The right-hand column on the timeline tab: the selected clip's details,
// its presets, effects and repeat tool, or what to do when there is none.
import { type FocusEvent, useRef, useState } from 'react';
import { NumberInput } from '../../app/controls';
import { type Clip, type Gauge, activeClipOf, findClip, frameOf, newClipId, snapToFrame, useAppStore } from '../../app/store';
import { formatTimecode } from '../../telemetry/format';
import { EffectsSection } from '../animation/EffectsSection';
import { PresetsSection } from '../animation/PresetsSection';
import { gaugeName } from './clipText';
import { RepeatClip } from './RepeatClip';

function ClipDetails({ clip, gauge }: { clip: Clip; gauge: Gauge }) {
  const fps = useAppStore((s) => s.project.fps);
  const [draft, setDraft] = useState<string | null>(null);
  const base = useRef<Clip | null>(null);
  const s = useAppStore.getState;

  // Each edit of the row starts from the clip as it was when the row got the
  // focus, so successive edits shift the keys from the same origin.
  const timing = (start: number, end: number) => {
    const from = base.current ?? clip;
    s().updateClipTiming(clip.id, snapToFrame(start, fps), snapToFrame(end, fps), true, from);
  };
  const onRowFocus = () => {
    if (!base.current) base.current = clip;
  };
  const onRowBlur = (e: FocusEvent<HTMLDivElement>) => {
    if (!e.currentTarget.contains(e.relatedTarget as Node | null)) base.current = null;
  };
  const playhead = () => s().currentTime;

  return (
    <div className="tl-clip-details">
      <input
        className="tl-input tl-clip-label" type="text" aria-label="Clip label" title="Rename this clip (empty = gauge name)"
        placeholder={gaugeName(gauge)} value={draft ?? clip.label ?? ''}
        onFocus={() => setDraft(clip.label ?? '')}
        onChange={(e) => {
          setDraft(e.currentTarget.value);
          s().setClipLabel(clip.id, e.currentTarget.value);
        }}
        onBlur={() => setDraft(null)}
      />
      <span className="tl-clip-length num" title="Clip length">{formatTimecode(clip.end - clip.start, fps)}</span>
      <div className="tl-clip-times" onFocus={onRowFocus} onBlur={onRowBlur}>
        <button type="button" className="tl-icon-btn" title="Set In to playhead" aria-label="Set In to playhead" onClick={() => timing(playhead(), clip.end)}>⇤</button>
        <NumberInput label="In (seconds)" value={clip.start} step={0.1} min={0} suffix="s" onChange={(v) => v !== undefined && timing(v, clip.end)} />
        <span aria-hidden="true">→</span>
        <NumberInput label="Out (seconds)" value={clip.end} step={0.1} min={0} suffix="s" onChange={(v) => v !== undefined && timing(clip.start, v)} />
        <button type="button" className="tl-icon-btn" title="Set Out to playhead" aria-label="Set Out to playhead" onClick={() => timing(clip.start, playhead())}>⇥</button>
      </div>
    </div>
  );
}

function GaugeAnimationStatus({ gauge }: { gauge: Gauge }) {
  const duration = useAppStore((s) => s.duration);
  const s = useAppStore.getState;
  const title = gaugeName(gauge);
  const d = duration > 0 ? duration : 10;
  if (!gauge.timeline?.enabled) {
    return (
      <div className="tl-clip-status">
        <p>{title} is always visible — animation is off for this gauge.</p>
        <button type="button" className="tl-btn" onClick={() => s().setGaugeTimelineEnabled(gauge.id, true)}> Animate this gauge</button>
      </div>
    );
  }
  const addAt = () => {
    const st = s();
    const frame = frameOf(st.project.fps);
    const start = snapToFrame(Math.min(Math.max(0, st.currentTime), Math.max(0, d - frame)), st.project.fps);
    st.addClip(gauge.id, { id: newClipId(), start, end: Math.min(d, start + 2), channels: {} });
  };
  return (
    <div className="tl-clip-status">
      <p>{title} is hidden for the whole video — it has no clips.</p>
      <button type="button" className="tl-btn" onClick={() => s().addClip(gauge.id, { id: newClipId(), start: 0, end: d, channels: {} })}>Add full-length clip</button>
      <button type="button" className="tl-btn" onClick={addAt}>Add 2 s at playhead</button>
    </div>
  );
}

export function ClipInspector() {
  const gauges = useAppStore((s) => s.gauges);
  const selected = useAppStore((s) => s.selectedClipIds);
  const selectedId = useAppStore((s) => s.selectedId);
  // Only the id of the clip at the playhead, so playback does not re-render the panel each frame.
  const atPlayhead = useAppStore((s) => {
    const g = s.gauges.find((x) => x.id === s.selectedId);
    return g?.timeline?.enabled ? activeClipOf(g, s.currentTime)?.id ?? null : null;
  });
  const existing = selected.filter((id) => findClip(gauges, id));
  if (existing.length > 1) {
    return (
      <div className="tl-clip-inspector">
        <p className="tl-clip-count">{existing.length} clips selected</p>
        <p className="tl-hint">Presets &amp; effects apply to all of them.</p>
        <PresetsSection ids={existing} />
        <EffectsSection ids={existing} />
      </div>
    );
  }
  const primary = gauges.find((g) => g.id === selectedId);
  const last = existing.at(-1);
  const found = last ? findClip(gauges, last) : null;
  const clip = found?.clip ?? (atPlayhead ? findClip(gauges, atPlayhead)?.clip ?? null : null);
  const gauge = found?.gauge ?? primary;
  if (clip && gauge) {
    return (
      <div className="tl-clip-inspector">
        <ClipDetails key={clip.id} clip={clip} gauge={gauge} />
        <PresetsSection ids={[clip.id]} />
        <EffectsSection ids={[clip.id]} />
        <RepeatClip clip={clip} />
      </div>
    );
  }
  if (primary) return <div className="tl-clip-inspector"><GaugeAnimationStatus gauge={primary} /></div>;
  return (
    <div className="tl-clip-inspector">
      <p className="tl-hint">Select a gauge on the canvas, or a clip in the timeline below, to add and edit its animation.</p>
    </div>
  );
}

export function ClipPanel() {
  return (
    <div className="tl-clip-panel">
      <header className="tl-panel-head">Clip</header>
      <ClipInspector />
    </div>
  );
}
