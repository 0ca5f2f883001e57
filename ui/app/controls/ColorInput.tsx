import { useRef, useState } from 'react';
import { alphaOf, hex6Of, isCssColor, normalizeColor, withAlpha } from './colors';
import { NumberInput } from './NumberInput';
import { controlNaming, useRowIds } from './rowContext';

export interface ColorInputProps {
  value: string;
  onChange: (value: string) => void;
  label?: string;
  alpha?: boolean;
  width?: string | number;
}

export function colorFieldText(value: string, alphaField: boolean): string {
  const a = alphaOf(value);
  const hex = alphaField || a >= 0.999 ? hex6Of(value) : withAlpha(hex6Of(value), a);
  return hex.toUpperCase();
}

const SHORT_HEX = /^#?([0-9a-f]{3}|[0-9a-f]{4})$/i;

// The colour a typed text gives, or null while the text is not (yet) one.
export function typedColor(text: string, focusAlpha: number, onLeave: boolean): string | null {
  const t = text.trim();
  if (!onLeave && SHORT_HEX.test(t)) return null;
  const candidate = /^[0-9a-f]{3,8}$/i.test(t) ? `#${t}` : t;
  if (!isCssColor(candidate)) return null;
  const normal = normalizeColor(candidate);
  if (!normal) return null;
  const own = alphaOf(normal);
  return withAlpha(normal, own < 1 ? own : focusAlpha);
}

export function ColorInput({ value, onChange, label = 'Color', alpha = true, width }: ColorInputProps) {
  const row = useRowIds();
  const [draft, setDraft] = useState<string | null>(null);
  const focusAlpha = useRef(1);
  const a = alphaOf(value);
  return (
    <span className="tl-color" style={width !== undefined ? { width } : undefined}>
      <input
        type="color"
        aria-label={`${label} picker`}
        value={hex6Of(value)}
        onChange={(e) => onChange(withAlpha(e.target.value, a))}
      />
      <input
        type="text"
        className="tl-input num tl-color-text"
        {...(row ? controlNaming(row) : { 'aria-label': label })}
        value={draft ?? colorFieldText(value, alpha)}
        onFocus={() => {
          focusAlpha.current = alpha ? a : 1;
        }}
        onChange={(e) => {
          setDraft(e.target.value);
          const applied = typedColor(e.target.value, focusAlpha.current, false);
          if (applied) onChange(applied);
        }}
        onBlur={() => {
          if (draft !== null) {
            const applied = typedColor(draft, focusAlpha.current, true);
            if (applied && applied !== value) onChange(applied);
          }
          setDraft(null);
        }}
      />
      {alpha ? (
        <span title="Opacity">
          <NumberInput
            value={Math.round(a * 100)}
            min={0}
            max={100}
            suffix="%"
            label={`${label} opacity`}
            onChange={(v) => onChange(withAlpha(hex6Of(value), (v ?? 100) / 100))}
          />
        </span>
      ) : null}
    </span>
  );
}
