// The left panel of the timeline tab: every gauge's animation at a glance,
// and intro, outro and reset tools for all clips at once.
import { useState } from 'react';
import { Section, Select } from '../../app/controls';
import { type Gauge, useAppStore } from '../../app/store';
import { gaugeName } from '../timeline/clipText';
import { applyToAllClips } from './applyPatch';
import {
  type Direction, type IntroKind, type OutroKind, animationSummary, clearAllChannels, enterPreset, exitPreset, parsePick,
} from './presets';

export const SLIDE_OPTIONS = [
  { value: 'slide:left', label: 'Slide ← left' },
  { value: 'slide:right', label: 'Slide → right' },
  { value: 'slide:top', label: 'Slide ↑ top' },
  { value: 'slide:bottom', label: 'Slide ↓ bottom' },
];
const ALL_INTRO = [{ value: 'fade', label: 'Fade' }, { value: 'pop', label: 'Pop' }, ...SLIDE_OPTIONS];
const ALL_OUTRO = [{ value: 'fade', label: 'Fade' }, ...SLIDE_OPTIONS];

export function trackStatus(g: Gauge): { text: string; warn: boolean } {
  if (!g.timeline?.enabled) return { text: 'Always visible', warn: false };
  const clips = g.timeline.clips;
  if (clips.length === 0) return { text: 'Hidden — no clips', warn: true };
  const summaries = [...new Set(clips.map(animationSummary).filter(Boolean))];
  const parts = [];
  if (clips.length > 1) parts.push(`${clips.length} clips`);
  parts.push(summaries.length > 0 ? summaries.join(' / ') : 'No animation');
  return { text: parts.join(' · '), warn: false };
}

export function AnimatePanel() {
  const gauges = useAppStore((s) => s.gauges);
  const selectedIds = useAppStore((s) => s.selectedIds);
  const [intro, setIntro] = useState('fade');
  const [outro, setOutro] = useState('fade');
  const animated = gauges.some((g) => g.timeline?.enabled && g.timeline.clips.length > 0);
  return (
    <div className="tl-animate-panel">
      <Section title="Tracks">
        {gauges.length === 0 ? <p className="tl-hint">No gauges yet.</p> : null}
        <div className="tl-animate-tracks">
          {gauges.map((g) => {
            const name = gaugeName(g);
            const status = trackStatus(g);
            return (
              <button
                key={g.id} type="button" className="tl-animate-track" aria-pressed={selectedIds.includes(g.id)}
                title={`${name}\n${status.text}`} onClick={() => useAppStore.getState().select(g.id)}
              >
                <span className="tl-animate-name">{name}</span>
                <span className={`tl-animate-status${status.warn ? ' is-warn' : ''}`}>{status.text}</span>
              </button>
            );
          })}
        </div>
      </Section>
      <Section title="All clips">
        <div className="tl-all-row">
          <span className="tl-preset-label">Intro</span>
          <Select label="Intro" value={intro} options={ALL_INTRO} onChange={setIntro} />
          <button
            type="button" className="tl-btn" aria-label="Apply intro to all clips" disabled={!animated}
            onClick={() => {
              const { kind, dir } = parsePick(intro);
              applyToAllClips((c) => enterPreset(c, kind as IntroKind, dir as Direction | undefined));
            }}
          >
            Apply to all
          </button>
        </div>
        <div className="tl-all-row">
          <span className="tl-preset-label">Outro</span>
          <Select label="Outro" value={outro} options={ALL_OUTRO} onChange={setOutro} />
          <button
            type="button" className="tl-btn" aria-label="Apply outro to all clips" disabled={!animated}
            onClick={() => {
              const { kind, dir } = parsePick(outro);
              applyToAllClips((c) => exitPreset(c, kind as OutroKind, dir as Direction | undefined));
            }}
          >
            Apply to all
          </button>
        </div>
        <button
          type="button" className="tl-btn tl-reset-all" title="Remove every keyframe from every clip (undoable)" disabled={!animated}
          onClick={() => applyToAllClips(clearAllChannels)}
        >
          Reset all animations
        </button>
      </Section>
    </div>
  );
}
