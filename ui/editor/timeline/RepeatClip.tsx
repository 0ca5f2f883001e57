import { Repeat } from 'lucide-react';
import { useState } from 'react';
import { AdvancedSection, NumberInput, Select } from '../../app/controls';
import { type Clip, MAX_REPEAT_COPIES, fpsOf, useAppStore } from '../../app/store';

export type RepeatUnit = 'sec' | 'frame';

export interface RepeatPlan {
  n: number;
  note: string;
  blocked: boolean;
}

export function repeatPlan(clipEnd: number, duration: number, spacing: number, unit: RepeatUnit, count: number, fps: number): RepeatPlan {
  const seconds = unit === 'frame' ? spacing / fpsOf(fps) : spacing;
  if (!(seconds > 0)) return { n: 0, note: 'Set a spacing above 0', blocked: true };
  const wanted = Math.min(Math.max(1, Math.floor(count)), MAX_REPEAT_COPIES);
  const fit = duration > 0 ? Math.floor((duration - clipEnd) / seconds + 0.000001) : wanted;
  const n = Math.max(0, Math.min(wanted, fit));
  if (n === 0) return { n, note: 'No room — the clip already ends near the end of the video', blocked: true };
  const note = `Adds ${n} ${n === 1 ? 'copy' : 'copies'}, ${seconds.toFixed(2)} s apart${n < wanted ? ` (only ${n} fit)` : ''}`;
  return { n, note, blocked: false };
}

const UNIT_OPTIONS = [{ value: 'sec', label: 'sec' }, { value: 'frame', label: 'frames' }] as const;

export function RepeatClip({ clip }: { clip: Clip }) {
  const duration = useAppStore((s) => s.duration);
  const fps = useAppStore((s) => s.project.fps);
  const [spacing, setSpacing] = useState(2);
  const [unit, setUnit] = useState<RepeatUnit>('sec');
  const [count, setCount] = useState(3);
  const plan = repeatPlan(clip.end, duration, spacing, unit, count, fps);
  return (
    <AdvancedSection id="clip-repeat">
      <div className="tl-repeat-title">Repeat clip</div>
      <div className="tl-repeat">
        <span>Every</span>
        <NumberInput
          label="Repeat spacing" value={spacing} step={unit === 'sec' ? 0.1 : 1} min={unit === 'sec' ? 0.01 : 1}
          onChange={(v) => setSpacing(v ?? 0)}
        />
        <Select label="Repeat unit" value={unit} options={UNIT_OPTIONS} width="5.5rem" onChange={(u) => setUnit(u)} />
        <span>×</span>
        <NumberInput label="Repeat count" value={count} step={1} min={1} onChange={(v) => setCount(Math.max(1, Math.round(v ?? 1)))} />
      </div>
      <p className="tl-hint tl-repeat-note">{plan.note}</p>
      <button
        type="button" className="tl-btn" disabled={plan.blocked} title={plan.blocked ? plan.note : undefined}
        onClick={() => useAppStore.getState().duplicateClipEvery(clip.id, spacing, unit, plan.n)}
      >
        <Repeat size={13} aria-hidden="true" /> Repeat
      </button>
    </AdvancedSection>
  );
}
