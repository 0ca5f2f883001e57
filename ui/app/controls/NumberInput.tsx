import { RotateCcw } from 'lucide-react';
import { type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { findUnit } from '../../telemetry/units';
import { formatValue } from '../../telemetry/format';
import { IconButton } from './IconButton';
import { numberCommit, roundTo, stepNumber } from './numberText';
import { controlNaming, useRowIds } from './rowContext';

export interface NumberInputProps {
  value: number | undefined | null;
  onChange: (value: number | undefined) => void;
  step?: number;
  min?: number;
  max?: number;
  prefix?: string;
  suffix?: string;
  placeholder?: string;
  label?: string;
  title?: string;
  commitOnBlur?: boolean;
  allowEmpty?: boolean;
  pace?: boolean;
}

const PACE_UNIT = findUnit('pace', 'minkm');

export function shownNumber(value: number | undefined | null, pace?: boolean): string {
  if (value === undefined || value === null || !Number.isFinite(value)) return '';
  return pace ? formatValue(value, PACE_UNIT, 0) : String(roundTo(value, 3));
}

export function NumberInput(props: NumberInputProps) {
  const { value, onChange, step = 1, min, max, prefix, suffix, placeholder, label, title, commitOnBlur, allowEmpty, pace } = props;
  const row = useRowIds();
  const [draft, setDraft] = useState<string | null>(null);
  const cancelled = useRef(false);
  const current = value ?? undefined;
  const rules = { min, max, allowEmpty, pace, commitOnBlur, current };

  useEffect(() => {
    setDraft(null);
  }, [value]);

  const commit = (text: string) => {
    const result = numberCommit(text, rules);
    if (result.kind === 'empty') onChange(undefined);
    else if (result.kind === 'value') onChange(result.value);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      cancelled.current = true;
      setDraft(null);
      e.currentTarget.blur();
    } else if (e.key === 'Enter') {
      e.currentTarget.blur();
    } else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      const next = stepNumber(draft ?? shownNumber(value, pace), current, step, e.key === 'ArrowUp' ? 1 : -1, rules);
      setDraft(shownNumber(next, pace));
      if (!commitOnBlur) onChange(next);
    }
  };

  return (
    <span className="tl-number" title={title}>
      {prefix ? <span className="tl-affix">{prefix}</span> : null}
      <input
        type="text"
        inputMode="decimal"
        className="tl-input num"
        {...controlNaming(row, label)}
        value={draft ?? shownNumber(value, pace)}
        placeholder={placeholder}
        onChange={(e) => {
          setDraft(e.target.value);
          if (!commitOnBlur) commit(e.target.value);
        }}
        onFocus={() => {
          cancelled.current = false;
        }}
        onBlur={() => {
          if (commitOnBlur && draft !== null && !cancelled.current) commit(draft);
          cancelled.current = false;
          setDraft(null);
        }}
        onKeyDown={onKeyDown}
      />
      {suffix ? <span className="tl-affix">{suffix}</span> : null}
    </span>
  );
}

export interface RangeInputProps {
  min: number | undefined;
  max: number | undefined;
  onChange: (min: number | undefined, max: number | undefined) => void;
  unit?: string;
  step?: number;
  resetLabel?: string;
  placeholder?: string;
  commitOnBlur?: boolean;
  pace?: boolean;
}

export function RangeInput({
  min, max, onChange, unit, step = 1, resetLabel = 'Reset range to auto', placeholder = 'auto', commitOnBlur, pace,
}: RangeInputProps) {
  const empty = (min === undefined || min === null) && (max === undefined || max === null);
  return (
    <span className="tl-range">
      <NumberInput value={min} onChange={(v) => onChange(v, max)} label="Minimum" step={step} placeholder={placeholder}
        allowEmpty commitOnBlur={commitOnBlur} pace={pace} />
      <span aria-hidden="true">–</span>
      <NumberInput value={max} onChange={(v) => onChange(min, v)} label="Maximum" step={step} placeholder={placeholder}
        allowEmpty commitOnBlur={commitOnBlur} pace={pace} suffix={unit} />
      <IconButton label={resetLabel} disabled={empty} onClick={() => onChange(undefined, undefined)}>
        <RotateCcw size={12} aria-hidden="true" />
      </IconButton>
    </span>
  );
}
