// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { browserInvoke } from './browserCommands';

const refusal = async (run: Promise<unknown>) => run.then(() => '<ok>', (e: Error) => e.message);

describe('the browser library commands', () => {
  it('keep each kind under its own keys and refuse items without an identifier', async () => {
    for (const kind of ['gauge', 'profile', 'draft'] as const) {
      const save = (item: unknown) => browserInvoke(`save_${kind}`, { [kind]: item });
      for (const bad of [undefined, null, 'x', [], { id: '' }, { id: 7 }]) {
        expect(await refusal(save(bad)), `${kind} ${JSON.stringify(bad)}`).toBe('This library item has no valid ID.');
      }
      await save({ id: 'a', n: 1 });
      await save({ id: 'a', n: 2 });
      await save({ id: '\uffffz' });
      await save({ id: '\u{1F6B4}' });
      const listed = (await browserInvoke(`list_${kind}s`)) as { id: string }[];
      expect(listed.map((i) => i.id).sort()).toEqual(['a', '\u{1F6B4}', '\uffffz'].sort());
      expect(listed.find((i) => i.id === 'a')).toEqual({ id: 'a', n: 2 });
      expect(await browserInvoke(`delete_${kind}`, { id: 'a' })).toBeNull();
      expect(await browserInvoke(`delete_${kind}`, { id: 'unknown' })).toBeNull();
      expect(((await browserInvoke(`list_${kind}s`)) as unknown[]).length).toBe(2);
    }
    expect(await refusal(browserInvoke('__proto__'))).toBe('The browser does not provide __proto__.');
    expect(await refusal(browserInvoke('toString'))).toBe('The browser does not provide toString.');
  });
});
