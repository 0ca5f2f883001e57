// Undo and redo over snapshots of the store, with the rules that merge a run
// of related edits into one step.
import { focusChangeCount, keyAutoRepeating, pointerHeld, pointerPressCount } from '../focus/inputState';

export const HISTORY_LIMIT = 100;
export const HISTORY_MERGE_WINDOW_MS = 300;

export interface HistoryEnv {
  now(): number;
  pointerHeld(): boolean;
  pointerPressCount(): number;
  focusChangeCount(): number;
  keyAutoRepeating(): boolean;
  focusedTextField(): unknown;
}

function focusedOneLineInput(): unknown {
  if (typeof document === 'undefined') return null;
  const el = document.activeElement;
  if (!el || el.tagName !== 'INPUT') return null;
  const type = ((el as HTMLInputElement).type || 'text').toLowerCase();
  return ['text', 'search', 'url', 'email', 'tel', 'password', 'number'].includes(type) ? el : null;
}

export const liveHistoryEnv: HistoryEnv = {
  now: () => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
  pointerHeld,
  pointerPressCount,
  focusChangeCount,
  keyAutoRepeating,
  focusedTextField: focusedOneLineInput,
};

interface MergeState {
  key: string | undefined;
  time: number;
  presses: number;
  field: unknown;
  focusChanges: number;
}

export interface History<S> {
  push(key?: string): void;
  withoutHistory<T>(run: () => T): T;
  undo(): S | null;
  redo(): S | null;
  clear(): void;
  // Lets the store rewrite a value carried by every stored snapshot.
  mapSnapshots(change: (s: S) => S): void;
  readonly canUndo: boolean;
  readonly canRedo: boolean;
}

export function createHistory<S>(
  snapshot: () => S,
  onFlags: (canUndo: boolean, canRedo: boolean) => void,
  env: HistoryEnv = liveHistoryEnv,
): History<S> {
  let undoStack: S[] = [];
  let redoStack: S[] = [];
  let suspended = 0;
  let last: MergeState | null = null;
  let flags = [false, false];

  const updateFlags = () => {
    const next = [undoStack.length > 0, redoStack.length > 0];
    if (next[0] !== flags[0] || next[1] !== flags[1]) {
      flags = next;
      onFlags(next[0], next[1]);
    }
  };

  const mergesWithLast = (key: string | undefined, state: MergeState): boolean => {
    if (key === undefined || !last || last.key !== key) return false;
    if (state.time - last.time < HISTORY_MERGE_WINDOW_MS) return true;
    if (env.pointerHeld() && state.presses === last.presses) return true;
    if (state.field !== null && state.field === last.field && state.focusChanges === last.focusChanges) return true;
    return env.keyAutoRepeating();
  };

  return {
    push(key) {
      if (suspended > 0) return;
      const state: MergeState = {
        key,
        time: env.now(),
        presses: env.pointerPressCount(),
        field: env.focusedTextField() ?? null,
        focusChanges: env.focusChangeCount(),
      };
      const merged = mergesWithLast(key, state);
      last = state;
      if (merged) return;
      undoStack.push(snapshot());
      if (undoStack.length > HISTORY_LIMIT) undoStack.shift();
      redoStack = [];
      updateFlags();
    },
    withoutHistory(run) {
      suspended++;
      try {
        return run();
      } finally {
        suspended--;
      }
    },
    undo() {
      const target = undoStack.pop();
      if (target === undefined) return null;
      last = null;
      redoStack.push(snapshot());
      updateFlags();
      return target;
    },
    redo() {
      const target = redoStack.pop();
      if (target === undefined) return null;
      last = null;
      undoStack.push(snapshot());
      updateFlags();
      return target;
    },
    clear() {
      undoStack = [];
      redoStack = [];
      last = null;
      updateFlags();
    },
    mapSnapshots(change) {
      undoStack = undoStack.map(change);
      redoStack = redoStack.map(change);
    },
    get canUndo() {
      return undoStack.length > 0;
    },
    get canRedo() {
      return redoStack.length > 0;
    },
  };
}
