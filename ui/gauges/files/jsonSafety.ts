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

export function wellFormed(text: string): string {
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

// Levels of objects and lists below `value` (a scalar is 0, `{}` is 0, `{a: {}}`
// is 1), counted without recursion; stops once `limit` is passed.
export function nestingBelow(value: unknown, limit: number): number {
  if (!value || typeof value !== 'object') return 0;
  let deepest = 0;
  const stack: Array<[unknown, number]> = [[value, 0]];
  while (stack.length > 0) {
    const [node, level] = stack.pop()!;
    if (level > deepest) {
      deepest = level;
      if (deepest > limit) return deepest;
    }
    const children = Array.isArray(node) ? node : Object.values(node as JsonRecord);
    for (const child of children) if (child && typeof child === 'object') stack.push([child, level + 1]);
  }
  return deepest;
}

// A copy of plain JSON data with the prototype keys left out and every text
// (keys included) made well-formed. Callers bound the nesting first.
export function cleanJson(value: unknown): unknown {
  if (typeof value === 'string') return wellFormed(value);
  if (Array.isArray(value)) return value.map(cleanJson);
  if (isRecord(value)) {
    const out: JsonRecord = {};
    for (const [key, member] of Object.entries(value)) {
      const name = wellFormed(key);
      if (!PROTOTYPE_KEYS.has(name)) out[name] = cleanJson(member);
    }
    return out;
  }
  return value;
}

// `base` with the members of `over` laid on top, prototype keys skipped.
export function mergeOwn<T extends object>(base: T, over: unknown): T {
  const out = { ...base } as JsonRecord;
  if (isRecord(over)) {
    for (const [key, member] of Object.entries(over)) if (!PROTOTYPE_KEYS.has(key)) out[key] = member;
  }
  return out as T;
}
