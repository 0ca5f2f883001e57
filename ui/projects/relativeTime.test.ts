import { describe, expect, it } from 'vitest';
import { lengthText, relativeTime } from './relativeTime';

describe('relative times', () => {
  const now = new Date(2026, 5, 15, 15, 30).getTime();
  it.each([
    [now - 30_000, 'just now'],
    [now - 5 * 60_000, '5 min ago'],
    [now - 59 * 60_000 - 59_000, '59 min ago'],
    [now - 3 * 3_600_000 - 5 * 60_000, '3 h ago'],
    [new Date(2026, 5, 14, 23, 59).getTime(), 'Yesterday'],
  ])('%d → %s', (ms, expected) => expect(relativeTime(ms, now, 'en-US')).toBe(expected));

  it('earlier days show month and day, with the year only when it differs', () => {
    expect(relativeTime(new Date(2026, 2, 3).getTime(), now, 'en-US')).toBe('Mar 3');
    expect(relativeTime(new Date(2025, 11, 31).getTime(), now, 'en-US')).toBe('Dec 31, 2025');
  });

  it.each([[0, '–'], [59.6, '1:00'], [3599.4, '59:59'], [3725, '1:02:05']])('length %d → %s', (s, expected) =>
    expect(lengthText(s)).toBe(expected));
});
