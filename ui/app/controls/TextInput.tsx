import { controlNaming, useRowIds } from './rowContext';

export interface TextInputProps {
  value: string;
  onChange: (value: string) => void;
  width?: string | number;
  placeholder?: string;
  label?: string;
  rows?: number;
}

export function TextInput({ value, onChange, width, placeholder, label, rows }: TextInputProps) {
  const row = useRowIds();
  const common = {
    className: 'tl-input',
    style: width !== undefined ? { width } : undefined,
    value,
    placeholder,
    ...controlNaming(row, label),
  };
  if (rows !== undefined && rows > 1) {
    return <textarea {...common} rows={rows} className="tl-input tl-textarea" onChange={(e) => onChange(e.target.value)} />;
  }
  return <input type="text" {...common} onChange={(e) => onChange(e.target.value)} />;
}
