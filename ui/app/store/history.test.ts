import { describe, expect, it } from 'vitest';
import { HISTORY_LIMIT, type HistoryEnv, createHistory } from './history';

function setup() {
  const env = { t: 0, held: false, presses: 0, focusChanges: 0, repeat: false, field: null as unknown };
  const historyEnv: HistoryEnv = {
    now: () => env.t,
    pointerHeld: () => env.held,
    pointerPressCount: () => env.presses,
    focusChangeCount: () => env.focusChanges,
    keyAutoRepeating: () => env.repeat,
    focusedTextField: () => env.field,
  };
  let state = 0;
  const h = createHistory(() => state, () => undefined, historyEnv);
  const edit = (key?: string, dt = 0) => {
    env.t += dt;
    h.push(key);
    state++;
  };
  const steps = () => {
    let n = 0;
    while (h.undo() !== null) n++;
    return n;
  };
  return { env, h, edit, steps, get state() { return state; } };
}

describe('merging edits into steps', () => {
  it('merges a key within the window only', () => {
    const s = setup();
    s.edit('a');
    s.edit('a', 299);
    s.edit('a', 299);
    s.edit('a', 300);
    expect(s.steps()).toBe(2);
  });

  it('merges one held drag however long, and separates two drags', () => {
    const s = setup();
    s.env.held = true;
    s.env.presses = 1;
    s.edit('slider');
    s.edit('slider', 1000);
    s.edit('slider', 1000);
    s.env.held = false;
    s.env.t += 400;
    s.env.presses = 2;
    s.env.held = true;
    s.edit('slider');
    s.edit('slider', 500);
    expect(s.steps()).toBe(2);
  });

  it('merges typing in one field and starts a step in the next', () => {
    const s = setup();
    const first = {};
    s.env.field = first;
    s.edit('name');
    s.edit('name', 800);
    s.edit('name', 800);
    s.env.field = {};
    s.env.focusChanges += 2;
    s.edit('name', 800);
    s.env.field = first;
    s.env.focusChanges += 2;
    s.edit('name', 800);
    expect(s.steps()).toBe(3);
  });

  it('never merges different keys or unkeyed edits, and merges an auto-repeated key at any pace', () => {
    const s = setup();
    s.edit('a');
    s.edit('b', 50);
    s.edit(undefined, 10);
    s.edit(undefined, 10);
    s.env.repeat = true;
    s.edit('nudge', 1000);
    s.edit('nudge', 1000);
    expect(s.steps()).toBe(5);
  });
});

describe('undo and redo lists', () => {
  it('keeps the last hundred steps', () => {
    const s = setup();
    for (let i = 0; i < HISTORY_LIMIT + 1; i++) s.edit();
    const seen: number[] = [];
    let snap: number | null;
    while ((snap = s.h.undo()) !== null) seen.push(snap);
    expect(seen.length).toBe(100);
    expect(seen.at(-1)).toBe(1);
  });

  it('empties the redo list on a new edit and ignores edits made without history', () => {
    const s = setup();
    s.edit();
    s.edit();
    expect(s.h.undo()).toBe(1);
    expect(s.h.canRedo).toBe(true);
    s.h.withoutHistory(() => s.h.withoutHistory(() => s.h.push('x')));
    expect(s.h.canRedo).toBe(true);
    s.edit();
    expect(s.h.canRedo).toBe(false);
    expect(s.h.redo()).toBeNull();
  });

  it('forgets the merge key after an undo', () => {
    const s = setup();
    s.edit('a');
    s.edit('a', 10);
    s.h.undo();
    s.edit('a', 10);
    s.edit('a', 10);
    expect(s.steps()).toBe(1);
  });
});
