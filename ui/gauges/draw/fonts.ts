// Font texts, text direction, grapheme splitting and the caches of measured
// text, which are only valid for the fonts loaded when they were filled.
import type { TextStyle } from '../../app/store/projectModel';
import { ClearingMap } from './boundedMap';

export type FontStyle = Pick<TextStyle, 'family' | 'weight' | 'color'> & Partial<TextStyle>;

const textCaches = new Set<ClearingMap<string, unknown>>();

export function makeTextCache<V>(limit: number): ClearingMap<string, V> {
  const cache = new ClearingMap<string, V>(limit);
  textCaches.add(cache as ClearingMap<string, unknown>);
  return cache;
}

export function clearTextCaches(): void {
  for (const cache of textCaches) cache.clear();
}

if (typeof document !== 'undefined' && document.fonts && typeof document.fonts.addEventListener === 'function') {
  document.fonts.addEventListener('loadingdone', clearTextCaches);
}

const quoted = (family: string) => `"${family.replace(/["\\]/g, (c) => `\\${c}`)}"`;

export function fontString(font: FontStyle, px: number): string {
  const size = Math.max(1, Number.isFinite(px) ? px : 1);
  const family = typeof font.family === 'string' ? font.family : '';
  return `${font.italic ? 'italic ' : ''}${font.weight ?? 400} ${size}px ${quoted(family)}, "Inter Variable", sans-serif`;
}

const FIRST_LETTER = /\p{L}/u;
const RTL_LETTER = /[\p{Script=Arabic}\p{Script=Hebrew}]/u;

export function textDirection(text: string): 'ltr' | 'rtl' {
  const letter = FIRST_LETTER.exec(text);
  return letter && RTL_LETTER.test(letter[0]) ? 'rtl' : 'ltr';
}

let segmenter: Intl.Segmenter | null | undefined;

export function graphemes(text: string): string[] {
  if (segmenter === undefined) {
    segmenter = typeof Intl !== 'undefined' && 'Segmenter' in Intl ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;
  }
  if (!segmenter) return Array.from(text);
  const out: string[] = [];
  for (const part of segmenter.segment(text)) out.push(part.segment);
  return out;
}

const unquote = (family: string) => family.trim().replace(/^(["'])(.*)\1$/, '$2');

export async function loadFonts(families: readonly string[]): Promise<void> {
  if (typeof document !== 'undefined' && document.fonts) {
    const wanted = new Set(families.map(unquote));
    const loads: Promise<unknown>[] = [];
    document.fonts.forEach((face) => {
      if (wanted.has(unquote(face.family))) loads.push(face.load().catch(() => undefined));
    });
    await Promise.all(loads);
  }
  clearTextCaches();
}
