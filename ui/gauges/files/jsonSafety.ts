// Reading plain JSON values from files without trusting them: own members
// only, no prototype keys, well-formed text, bounded nesting.

export type JsonRecord = Record<string, unknown>;

// Keys that would reach the prototype chain when merged or looked up.
const PROTOTYPE_KEYS: ReadonlySet<string> = new Set(['__proto__', 'constructor', 'prototype']);

export const isRecord = (v: unknown): v is JsonRecord => !!v && typeof v === 'object' && !Array.isArray(v);
export const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function own(record: object, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(record, key) ? (record as JsonRecord)[key] : undefined;
}

export function hasOwn(record: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(record, key);
}

// Lone surrogates cannot be written as UTF-8, and the native side refuses
// them in JSON; the replacement character takes their place.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
type WellFormedText = string & { isWellFormed?: () => boolean; toWellFormed?: () => string };

export function wellFormed(text: string): string {
  const t = text as WellFormedText;
  if (typeof t.isWellFormed === 'function' && typeof t.toWellFormed === 'function') return t.isWellFormed() ? text : t.toWellFormed();
  return text.replace(LONE_SURROGATE, '\uFFFD');
}

// The first `max` code points, so no surrogate pair is split.
export function cutCodePoints(text: string, max: number): string {
  let points = 0;
  let i = 0;
  while (i < text.length) {
    if (points === max) return text.slice(0, i);
    const unit = text.charCodeAt(i);
    i += unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length ? 2 : 1;
    points += 1;
  }
  return text;
}

const TOO_DEEP: unique symbol = Symbol('too deep');

// A copy of plain JSON data with the prototype keys left out and every text
// (keys included) made well-formed; or nothing when objects and lists nest
// more than `limit` levels below `value`, found before the recursion could
// go further than that.
export function cleanJson(value: unknown, limit: number): unknown | undefined {
  const copy = cleanLevel(value, 0, limit);
  return copy === TOO_DEEP ? undefined : copy;
}

function cleanLevel(value: unknown, level: number, limit: number): unknown {
  if (typeof value === 'string') return wellFormed(value);
  if (!value || typeof value !== 'object') return value;
  if (level > limit) return TOO_DEEP;
  if (Array.isArray(value)) {
    const out = new Array<unknown>(value.length);
    for (let i = 0; i < value.length; i += 1) {
      const member = cleanLevel(value[i], level + 1, limit);
      if (member === TOO_DEEP) return TOO_DEEP;
      out[i] = member;
    }
    return out;
  }
  const out: JsonRecord = {};
  for (const key of Object.keys(value)) {
    const name = wellFormed(key);
    if (PROTOTYPE_KEYS.has(name)) continue;
    const member = cleanLevel((value as JsonRecord)[key], level + 1, limit);
    if (member === TOO_DEEP) return TOO_DEEP;
    out[name] = member;
  }
  return out;
}

// `base` with the members of `over` laid on top, prototype keys skipped.
export function mergeOwn<T extends object>(base: T, over: unknown): T {
  const out = { ...base } as JsonRecord;
  if (isRecord(over)) {
    for (const [key, member] of Object.entries(over)) if (!PROTOTYPE_KEYS.has(key)) out[key] = member;
  }
  return out as T;
}
