// A two-column group of pressable choices, the chosen one marked, with the
// chosen option's hint below.
import type { LucideIcon } from 'lucide-react';

export interface OptionItem<T extends string> {
  value: T;
  label: string;
  icon?: LucideIcon;
  hint?: string;
  note?: string;
}

export function OptionList<T extends string>({ value, onChange, options, label, disabled }: {
  value: T; onChange(value: T): void; options: readonly OptionItem<T>[]; label: string; disabled?: boolean;
}) {
  const chosen = options.find((o) => o.value === value);
  return (
    <div className="resolve-options-list">
      <div className="resolve-option-grid" role="radiogroup" aria-label={label}>
        {options.map(({ value: v, label: text, icon: Icon, note }) => (
          <button key={v} type="button" role="radio" aria-checked={v === value} disabled={disabled}
            className={`resolve-option${v === value ? ' is-on' : ''}`} onClick={() => onChange(v)}>
            {Icon ? <Icon size={14} aria-hidden="true" /> : null}
            <span>{text}</span>
            {note ? <span className="is-dim">{note}</span> : null}
          </button>
        ))}
      </div>
      {chosen?.hint ? <div className="resolve-option-hint">{chosen.hint}</div> : null}
    </div>
  );
}
