import { Plus, Trash2 } from 'lucide-react';
import { ColorInput } from './ColorInput';
import { type Fill, type Gradient, addGradientStop, gradientCss } from './colors';
import { FormRow } from './FormRow';
import { IconButton } from './IconButton';
import { NumberInput } from './NumberInput';
import { SegmentedControl } from './SegmentedControl';
import { Slider } from './Slider';
import { formatPercent } from './numberText';

const FALLBACK_COLOR = '#ff7e33';

export function fillOfKind(fill: Fill, kind: Fill['type']): Fill {
  if (kind === fill.type) return fill;
  if (kind === 'solid') {
    const first = fill.type === 'gradient' ? fill.gradient.stops[0]?.color : undefined;
    return { type: 'solid', color: first ?? FALLBACK_COLOR };
  }
  const color = fill.type === 'solid' ? fill.color || FALLBACK_COLOR : FALLBACK_COLOR;
  return {
    type: 'gradient',
    gradient: { kind: 'linear', angle: 0, stops: [{ offset: 0, color }, { offset: 1, color: '#e5534b' }] },
  };
}

export interface FillInputProps {
  value: Fill;
  onChange: (fill: Fill) => void;
  label?: string;
}

export function FillInput({ value, onChange, label = 'Fill' }: FillInputProps) {
  return (
    <div className="tl-fill">
      <FormRow label={label}>
        <SegmentedControl
          value={value.type}
          options={[{ value: 'solid', label: 'Solid' }, { value: 'gradient', label: 'Gradient' }]}
          onChange={(kind) => onChange(fillOfKind(value, kind))}
        />
      </FormRow>
      {value.type === 'solid' ? (
        <FormRow label="Color">
          <ColorInput value={value.color} onChange={(color) => onChange({ type: 'solid', color })} />
        </FormRow>
      ) : (
        <GradientInput value={value.gradient} onChange={(gradient) => onChange({ type: 'gradient', gradient })} />
      )}
    </div>
  );
}

export interface GradientInputProps {
  value: Gradient;
  onChange: (gradient: Gradient) => void;
}

export function GradientInput({ value, onChange }: GradientInputProps) {
  const setStop = (i: number, patch: Partial<Gradient['stops'][number]>) =>
    onChange({ ...value, stops: value.stops.map((s, j) => (j === i ? { ...s, ...patch } : s)) });
  return (
    <div className="tl-gradient">
      <div className="tl-gradient-preview" style={{ background: gradientCss(value) }} />
      <FormRow label="Kind">
        <SegmentedControl
          value={value.kind}
          options={[{ value: 'linear', label: 'Linear' }, { value: 'radial', label: 'Radial' }]}
          onChange={(kind) => onChange({ ...value, kind })}
        />
      </FormRow>
      {value.kind === 'linear' ? (
        <FormRow label="Angle">
          <NumberInput
            value={value.angle ?? 0}
            step={15}
            suffix="°"
            title="Gradient angle (°) — 0 runs left to right"
            onChange={(angle) => onChange({ ...value, angle: angle ?? 0 })}
          />
        </FormRow>
      ) : null}
      {value.stops.map((stop, i) => (
        <div className="tl-gradient-stop" key={i}>
          <ColorInput value={stop.color} alpha={false} label={`Stop ${i + 1} color`} onChange={(color) => setStop(i, { color })} />
          <Slider
            value={stop.offset}
            min={0}
            max={1}
            step={0.01}
            scale={100}
            format={formatPercent}
            label={`Stop ${i + 1} position`}
            onChange={(offset) => setStop(i, { offset })}
          />
          {value.stops.length > 2 ? (
            <IconButton label="Remove stop" danger onClick={() => onChange({ ...value, stops: value.stops.filter((_, j) => j !== i) })}>
              <Trash2 size={12} aria-hidden="true" />
            </IconButton>
          ) : null}
        </div>
      ))}
      <button type="button" className="tl-btn" onClick={() => onChange(addGradientStop(value))}>
        <Plus size={12} aria-hidden="true" /> Add stop
      </button>
    </div>
  );
}
