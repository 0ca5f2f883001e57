import { controlNaming, useRowIds } from './rowContext';

export interface ToggleProps {
  value: boolean;
  onChange: (value: boolean) => void;
  label?: string;
  disabled?: boolean;
}

export function Toggle({ value, onChange, label, disabled }: ToggleProps) {
  const row = useRowIds();
  return (
    <button
      type="button"
      role="switch"
      aria-checked={value}
      disabled={disabled}
      className={`tl-toggle${value ? ' is-on' : ''}`}
      {...controlNaming(row, label)}
      onClick={() => onChange(!value)}
    >
      <span className="tl-toggle-knob" />
    </button>
  );
}
