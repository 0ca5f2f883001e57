import { type KeyboardEvent, useRef } from 'react';
import { useRowIds } from './rowContext';

export interface SegmentOption<T extends string = string> {
  value: T;
  label: string;
  title?: string;
  disabled?: boolean;
}
export interface SegmentedControlProps<T extends string = string> {
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
  label?: string;
}

export function segmentName(label: string, title?: string): string {
  if (!title) return label;
  const words = (s: string) => s.toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? [];
  const known = new Set(words(label));
  return words(title).some((w) => !known.has(w)) ? `${label}: ${title}` : title;
}

export function SegmentedControl<T extends string = string>({ value, options, onChange, label }: SegmentedControlProps<T>) {
  const row = useRowIds();
  const group = useRef<HTMLDivElement>(null);
  const selected = options.findIndex((o) => o.value === value);
  const tabStop = selected >= 0 ? selected : 0;

  const move = (from: number, dir: 1 | -1) => {
    for (let i = 1; i <= options.length; i++) {
      const at = (from + dir * i + options.length) % options.length;
      if (!options[at].disabled) {
        onChange(options[at].value);
        group.current?.querySelectorAll<HTMLButtonElement>('[role="radio"]')[at]?.focus();
        return;
      }
    }
  };
  const onKey = (e: KeyboardEvent<HTMLButtonElement>, index: number) => {
    if (e.key === 'ArrowRight' || e.key === 'ArrowDown') {
      e.preventDefault();
      move(index, 1);
    } else if (e.key === 'ArrowLeft' || e.key === 'ArrowUp') {
      e.preventDefault();
      move(index, -1);
    }
  };

  return (
    <div
      ref={group}
      role="radiogroup"
      className="tl-segmented"
      aria-label={label}
      aria-labelledby={label ? undefined : row?.labelId}
      id={label ? undefined : row?.id}
    >
      {options.map((o, i) => (
        <button
          key={o.value}
          type="button"
          role="radio"
          aria-checked={o.value === value}
          aria-label={segmentName(o.label, o.title)}
          title={o.title}
          disabled={o.disabled}
          tabIndex={i === tabStop ? 0 : -1}
          className={`tl-segment${o.value === value ? ' is-selected' : ''}`}
          onClick={() => {
            if (o.value !== value) onChange(o.value);
          }}
          onKeyDown={(e) => onKey(e, i)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}
