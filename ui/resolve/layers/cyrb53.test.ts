import { describe, expect, it } from 'vitest';
import { cyrb53 } from './cyrb53';

describe('cyrb53', () => {
  it.each([
    ['a', 0, '501c2ba782c97901'],
    ['', 0, '488bdcb81aee8d83'],
    ['overlay', 7, 'f98c289cc1186ee7'],
  ])('hashes %j with seed %i to %s', (text, seed, hash) => {
    expect(cyrb53(text, seed)).toBe(hash);
  });

  it('keeps all 64 bits: 16 hex digits, the high half not cut to 21 bits', () => {
    const hashes = ['a', 'b', 'overlay', 'é', '\u{1F600}'].map((t) => cyrb53(t));
    for (const h of hashes) expect(h).toMatch(/^[0-9a-f]{16}$/);
    expect(hashes.some((h) => parseInt(h.slice(0, 8), 16) >= 2 ** 21)).toBe(true);
    expect(new Set(hashes).size).toBe(hashes.length);
    expect(cyrb53('a', 1)).not.toBe(cyrb53('a'));
  });
});
