// Reading and stepping the numbers users type into fields.

export function parseNumberText(text: string, pace = false): number | undefined {
  const t = text.trim();
  if (t === '') return undefined;
  if (pace) {
    const m = /^(\d+):([0-5]?\d(?:[.,]\d+)?)$/.exec(t);
    if (m) {
      const seconds = Number(m[2].replace(',', '.'));
      if (seconds < 60) return Math.round((Number(m[1]) + seconds / 60) * 1e6) / 1e6;
    }
  }
  const n = Number(t.replace(/,/g, '.'));
  return Number.isFinite(n) ? n : undefined;
}

export function stepDecimals(step: number): number {
  if (!(step > 0) || step >= 1) return 0;
  return Math.min(3, Math.ceil(-Math.log10(step) - 1e-9));
}

export function formatPercent(v: number): string {
  return `${Math.round(v * 100)}%`;
}

export function roundTo(v: number, decimals: number): number {
  const p = 10 ** decimals;
  return Math.round(v * p) / p;
}

export function clampNumber(v: number, min?: number, max?: number): number {
  let out = v;
  if (typeof min === 'number' && out < min) out = min;
  if (typeof max === 'number' && out > max) out = max;
  return out;
}

export interface NumberCommitRules {
  min?: number;
  max?: number;
  allowEmpty?: boolean;
  pace?: boolean;
  commitOnBlur?: boolean;
  current?: number;
}

// What committing a typed text does: nothing, an absent value, or a number.
export type NumberCommit = { kind: 'none' } | { kind: 'empty' } | { kind: 'value'; value: number };

export function numberCommit(text: string, rules: NumberCommitRules): NumberCommit {
  if (text.trim() === '') return rules.allowEmpty ? { kind: 'empty' } : { kind: 'none' };
  const n = parseNumberText(text, rules.pace);
  if (n === undefined) return { kind: 'none' };
  const value = clampNumber(n, rules.min, rules.max);
  if (rules.commitOnBlur && value === rules.current) return { kind: 'none' };
  return { kind: 'value', value };
}

export function stepNumber(text: string, current: number | undefined, step: number, dir: 1 | -1, rules: NumberCommitRules): number {
  const base = parseNumberText(text, rules.pace) ?? current ?? 0;
  return roundTo(clampNumber(base + dir * step, rules.min, rules.max), stepDecimals(step));
}
