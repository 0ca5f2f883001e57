import { type KeyboardEvent, useRef, useState } from 'react';
import { clampNumber, parseNumberText, roundTo, stepDecimals } from './numberText';
import { controlNaming, useRowIds } from './rowContext';

export interface SliderProps {
  value: number;
  onChange: (value: number) => void;
  min: number;
  max: number;
  step?: number;
  format?: (value: number) => string;
  scale?: number;
  defaultValue?: number;
  label?: string;
}

// The text a slider's read-out field starts with: the value in shown units,
// rounded to the step's decimals.
export function sliderEditText(value: number, step: number, scale: number): string {
  return String(roundTo(value * scale, stepDecimals(step * scale)));
}

export function sliderCommitValue(text: string, scale: number, min: number, max: number): number | undefined {
  const n = parseNumberText(text);
  return n === undefined ? undefined : clampNumber(n / scale, min, max);
}

export function Slider({ value, onChange, min, max, step = 0.01, format, scale = 1, defaultValue, label }: SliderProps) {
  const row = useRowIds();
  const [editing, setEditing] = useState<string | null>(null);
  const readout = useRef<HTMLButtonElement>(null);
  const original = useRef('');
  const shown = format ? format(value) : value.toFixed(stepDecimals(step));

  const startEdit = () => {
    const text = sliderEditText(value, step, scale);
    original.current = text;
    setEditing(text);
  };
  const finish = (commit: boolean, refocus: boolean) => {
    if (commit && editing !== null && editing !== original.current) {
      const next = sliderCommitValue(editing, scale, min, max);
      if (next !== undefined) onChange(next);
    }
    setEditing(null);
    if (refocus) requestAnimationFrame(() => readout.current?.focus());
  };
  const onFieldKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      finish(true, true);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      finish(false, true);
    }
  };

  return (
    <span className="tl-slider">
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        {...controlNaming(row, label)}
        title={defaultValue !== undefined ? 'Double-click to reset' : undefined}
        onChange={(e) => onChange(Number(e.target.value))}
        onDoubleClick={() => {
          if (defaultValue !== undefined) onChange(defaultValue);
        }}
      />
      {editing !== null ? (
        <input
          className="tl-input tl-slider-field num"
          autoFocus
          value={editing}
          aria-label={label ?? shown}
          onFocus={(e) => e.currentTarget.select()}
          onChange={(e) => setEditing(e.target.value)}
          onBlur={() => finish(true, false)}
          onKeyDown={onFieldKey}
        />
      ) : (
        <button
          type="button"
          ref={readout}
          className="tl-slider-readout num"
          title="Double-click to type a value"
          aria-label={`${shown} — press Enter to type a value`}
          onDoubleClick={startEdit}
          onKeyDown={(e) => {
            if (e.key === 'Enter' || e.key === 'F2') {
              e.preventDefault();
              startEdit();
            }
          }}
        >
          {shown}
        </button>
      )}
    </span>
  );
}
