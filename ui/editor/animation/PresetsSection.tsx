import { Section, SegmentedControl } from '../../app/controls';
import { type Clip, findClip, useAppStore } from '../../app/store';
import { applyToClips } from './applyPatch';
import {
  type ChannelPatch, type Direction, type IntroKind, type LoopKind, type OutroKind, detectIntro, detectLoop, detectOutro,
  enterPreset, exitPreset, introValue, loopPreset, parsePick,
} from './presets';

const DIRS: readonly { dir: Direction; arrow: string }[] = [
  { dir: 'left', arrow: '←' }, { dir: 'right', arrow: '→' }, { dir: 'top', arrow: '↑' }, { dir: 'bottom', arrow: '↓' },
];

export const INTRO_OPTIONS = [
  { value: 'none', label: 'Off', title: 'No intro' },
  { value: 'fade', label: 'Fade', title: 'Fade in' },
  { value: 'pop', label: 'Pop', title: 'Pop in (scale up + fade)' },
  ...DIRS.map((d) => ({ value: `slide:${d.dir}`, label: d.arrow, title: `Slide in from the ${d.dir}` })),
];
export const OUTRO_OPTIONS = [
  { value: 'none', label: 'Off', title: 'No outro' },
  { value: 'fade', label: 'Fade', title: 'Fade out' },
  ...DIRS.map((d) => ({ value: `slide:${d.dir}`, label: d.arrow, title: `Slide out to the ${d.dir}` })),
];
export const LOOP_OPTIONS = [
  { value: 'none', label: 'Off', title: 'No loop' },
  { value: 'pulse', label: 'Pulse', title: 'Opacity dips and recovers' },
  { value: 'throb', label: 'Throb', title: 'Gentle scale pulse' },
  { value: 'spin', label: 'Spin', title: 'Rotate continuously' },
];

// The value every clip shares, or '' when they differ.
export function commonValue(values: readonly string[]): string {
  return values.length > 0 && values.every((v) => v === values[0]) ? values[0] : '';
}

function useClips(ids: readonly string[]): Clip[] {
  const gauges = useAppStore((s) => s.gauges);
  return ids.map((id) => findClip(gauges, id)?.clip).filter((c): c is Clip => !!c);
}

function PresetRow({ label, value, options, onPick }: {
  label: string; value: string; options: { value: string; label: string; title: string }[]; onPick(v: string): void;
}) {
  return (
    <div className="tl-preset-row">
      <span className="tl-preset-label">{label}</span>
      <SegmentedControl label={label} value={value} options={options} onChange={onPick} />
    </div>
  );
}

export function PresetsSection({ ids }: { ids: readonly string[] }) {
  const clips = useClips(ids);
  const apply = (fn: (c: Clip) => ChannelPatch) => applyToClips(clips.map((c) => c.id), fn);
  return (
    <Section title="Presets">
      <PresetRow
        label="Intro" options={INTRO_OPTIONS} value={commonValue(clips.map((c) => introValue(detectIntro(c))))}
        onPick={(v) => {
          const { kind, dir } = parsePick(v);
          apply((c) => enterPreset(c, kind as IntroKind, dir));
        }}
      />
      <PresetRow
        label="Outro" options={OUTRO_OPTIONS} value={commonValue(clips.map((c) => introValue(detectOutro(c))))}
        onPick={(v) => {
          const { kind, dir } = parsePick(v);
          apply((c) => exitPreset(c, kind as OutroKind, dir));
        }}
      />
      <PresetRow
        label="Loop" options={LOOP_OPTIONS} value={commonValue(clips.map((c) => detectLoop(c)))}
        onPick={(v) => apply((c) => loopPreset(c, v as LoopKind))}
      />
    </Section>
  );
}
