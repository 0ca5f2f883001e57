import { controlNaming, useRowIds } from './rowContext';

export interface SelectOption<T extends string = string> {
  value: T;
  label: string;
  disabled?: boolean;
  group?: string;
}
export interface SelectProps<T extends string = string> {
  value: T;
  options: readonly SelectOption<T>[];
  onChange: (value: T) => void;
  width?: string | number;
  label?: string;
}

export interface OptionLayout<T extends string> {
  loose: SelectOption<T>[];
  groups: { name: string; options: SelectOption<T>[] }[];
  missing: T | null;
}

export function layoutOptions<T extends string>(value: T, options: readonly SelectOption<T>[]): OptionLayout<T> {
  const loose = options.filter((o) => !o.group);
  const groups: { name: string; options: SelectOption<T>[] }[] = [];
  for (const o of options) {
    if (!o.group) continue;
    let g = groups.find((x) => x.name === o.group);
    if (!g) groups.push((g = { name: o.group, options: [] }));
    g.options.push(o);
  }
  return { loose, groups, missing: options.some((o) => o.value === value) ? null : value };
}

export function Select<T extends string = string>({ value, options, onChange, width, label }: SelectProps<T>) {
  const row = useRowIds();
  const { loose, groups, missing } = layoutOptions(value, options);
  const option = (o: SelectOption<T>) => (
    <option key={o.value} value={o.value} disabled={o.disabled}>
      {o.label}
    </option>
  );
  return (
    <select
      className="tl-select"
      style={{ width: width ?? (row ? '100%' : '8rem') }}
      value={value}
      {...controlNaming(row, label)}
      onChange={(e) => onChange(e.target.value as T)}
    >
      {missing !== null ? (
        <option value={missing} disabled>
          {missing}
        </option>
      ) : null}
      {loose.map(option)}
      {groups.map((g) => (
        <optgroup key={g.name} label={g.name}>
          {g.options.map(option)}
        </optgroup>
      ))}
    </select>
  );
}
