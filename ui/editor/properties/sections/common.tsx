// Small building blocks the inspector sections share.
import { FillInput, FormRow, NumberInput, Select, Slider } from '../../../app/controls';
import type { Fill, Gauge } from '../../../app/store';
import { loadedFontFamilies } from '../../project/fonts';
import { percent, useGaugeEdit } from '../editContext';

export const FONT_WEIGHT_OPTIONS = [
  { value: '300', label: 'Light' }, { value: '400', label: 'Regular' }, { value: '500', label: 'Medium' },
  { value: '650', label: 'Semibold' }, { value: '700', label: 'Bold' }, { value: '900', label: 'Black' },
];
export const MAP_SHAPE_OPTIONS = [
  { value: 'rounded', label: 'Round' }, { value: 'rect', label: 'Square' }, { value: 'circle', label: 'Circle' },
];

export function fontFamilyOptions(current: string) {
  const list = [
    { value: 'Inter Variable', label: 'Inter' }, { value: 'JetBrains Mono Variable', label: 'JetBrains Mono' },
    ...loadedFontFamilies().map((f) => ({ value: f, label: f })),
  ];
  return list.some((o) => o.value === current) || !current ? list : [{ value: current, label: current }, ...list];
}

export function PercentSlider({ label, value, min, max, def, onChange, step = 0.01, hint }: {
  label: string; value: number; min: number; max: number; def: number; onChange: (v: number) => void; step?: number; hint?: string;
}) {
  return (
    <FormRow label={label} hint={hint}>
      <Slider value={value} onChange={onChange} min={min} max={max} step={step} format={percent} scale={100} defaultValue={def} label={label} />
    </FormRow>
  );
}

export function FontRows({ family, weight, onFamily, onWeight }: {
  family: string; weight?: number; onFamily: (v: string) => void; onWeight?: (v: number) => void;
}) {
  return (
    <>
      <FormRow label="Font">
        <Select value={family} options={fontFamilyOptions(family)} onChange={onFamily} label="Font" />
      </FormRow>
      {onWeight ? (
        <FormRow label="Weight">
          <Select value={String(weight ?? 400)} options={FONT_WEIGHT_OPTIONS} onChange={(v) => onWeight(Number(v))} label="Weight" />
        </FormRow>
      ) : null}
    </>
  );
}

export function FillRow({ label, value, onChange }: { label: string; value: Fill | null | undefined; onChange: (f: Fill) => void }) {
  return <FillInput label={label} value={value ?? { type: 'solid', color: '#ffffff' }} onChange={onChange} />;
}

// The first colour of a fill: its own colour, or a gradient's first stop.
export function fillColor(fill: Fill | null | undefined): string {
  if (!fill) return '#ffffff';
  if (fill.type === 'solid') return fill.color;
  return fill.gradient.stops[0]?.color ?? '#ffffff';
}

export function ShapeRows({ k }: { k: string }) {
  const { gauge, edit } = useGaugeEdit();
  const shape = gauge.style.mapShape ?? 'rounded';
  return (
    <>
      <FormRow label="Shape">
        <Select value={shape} options={MAP_SHAPE_OPTIONS} label="Shape" onChange={(v) => edit(`${k}:shape`, (c) => { c.style.mapShape = v; })} />
      </FormRow>
      {shape === 'rounded' ? (
        <PercentSlider label="Corner radius" value={gauge.style.cornerRadius ?? 0.35} min={0} max={1} def={0.35}
          onChange={(v) => edit(`${k}:corner`, (c) => { c.style.cornerRadius = v; })} />
      ) : null}
    </>
  );
}

export function LookaheadRow({ label, hint, placeholder }: { label: string; hint: string; placeholder: string }) {
  const { gauge, edit } = useGaugeEdit();
  return (
    <FormRow label={label} hint={hint}>
      <NumberInput value={gauge.value.lookaheadM} allowEmpty min={0} placeholder={placeholder} suffix="m" label={label}
        onChange={(v) => edit('lookahead', (c) => {
          if (v === undefined || v === 0) delete c.value.lookaheadM;
          else c.value.lookaheadM = v;
        })} />
    </FormRow>
  );
}

export type EditFn = (key: string, change: (copy: Gauge) => void) => void;
