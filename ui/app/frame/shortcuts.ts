// Which action a key press stands for in the editor and in the top bar. The
// frame checks focus, screens and suspension first; these tables only map keys.
export interface KeyPress {
  key: string;
  code?: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
  altKey?: boolean;
  repeat?: boolean;
}

export type TopBarAction = 'export' | 'new' | 'open' | 'save' | 'saveAs';

export function topBarKeyAction(e: KeyPress): TopBarAction | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.repeat) return null;
  switch (e.key.toLowerCase()) {
    case 'e': return e.shiftKey ? null : 'export';
    case 'n': return e.shiftKey ? null : 'new';
    case 'o': return e.shiftKey ? null : 'open';
    case 's': return e.shiftKey ? 'saveAs' : 'save';
    default: return null;
  }
}

export type EditorAction =
  | { type: 'undo' } | { type: 'redo' } | { type: 'toggleSidePanel' } | { type: 'selectAll' } | { type: 'duplicate' }
  | { type: 'consumed' }
  | { type: 'frame'; n: 1 | -1 } | { type: 'second'; n: 1 | -1 }
  | { type: 'sheet' } | { type: 'clearSelection' } | { type: 'togglePlay' }
  | { type: 'nudge'; dx: number; dy: number } | { type: 'remove' }
  | { type: 'setIn' } | { type: 'setOut' } | { type: 'toggleGrid' } | { type: 'toggleRulers' }
  | { type: 'home' } | { type: 'end' };

export interface EditorKeyContext {
  duration: number;
  hasSelection: boolean;
  onTimeline: boolean;
  pointerHeld: boolean;
}

const REPEAT_IGNORED = new Set([' ', 'i', 'o', 'g', 'r', '?']);
const NEEDS_DURATION = new Set([' ', 'i', 'o', 'home', 'end']);

export function editorKeyAction(e: KeyPress, ctx: EditorKeyContext): EditorAction | null {
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key.toLowerCase();
  if (e.ctrlKey || e.metaKey) {
    if (key === 'z' || key === 'y') {
      if (ctx.pointerHeld) return { type: 'consumed' };
      return key === 'y' || e.shiftKey ? { type: 'redo' } : { type: 'undo' };
    }
    if (e.key === '\\') return { type: 'toggleSidePanel' };
    if (key === 'a' && !e.shiftKey && !e.altKey) return { type: 'selectAll' };
    if (key === 'd' && !e.shiftKey && !e.altKey) return { type: 'duplicate' };
    return null;
  }
  if (e.repeat && REPEAT_IGNORED.has(key)) return null;
  if (!(ctx.duration > 0) && NEEDS_DURATION.has(key)) return null;

  const frameKey = e.key === ',' || e.key === '.' ? 'frame' : e.key === '<' || e.key === '>' ? 'second'
    : e.code === 'Comma' || e.code === 'Period' ? (e.shiftKey ? 'second' : 'frame') : null;
  if (frameKey) {
    if (!(ctx.duration > 0)) return null;
    const back = e.key === ',' || e.key === '<' || (e.code === 'Comma' && e.key !== '.' && e.key !== '>');
    return { type: frameKey, n: back ? -1 : 1 };
  }
  if (e.key === '?') return { type: 'sheet' };
  if (e.key === 'Escape') return { type: 'clearSelection' };
  if (e.key === ' ') return { type: 'togglePlay' };
  const step = e.shiftKey ? 10 : 1;
  if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
    const n = e.key === 'ArrowLeft' ? -1 : 1;
    if (ctx.hasSelection) return { type: 'nudge', dx: n * step, dy: 0 };
    if (!(ctx.duration > 0)) return null;
    return e.shiftKey ? { type: 'second', n } : { type: 'frame', n };
  }
  if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
    return ctx.hasSelection ? { type: 'nudge', dx: 0, dy: (e.key === 'ArrowUp' ? -1 : 1) * step } : null;
  }
  if (e.key === 'Delete' || e.key === 'Backspace') return ctx.onTimeline ? null : { type: 'remove' };
  if (key === 'i') return { type: 'setIn' };
  if (key === 'o') return { type: 'setOut' };
  if (key === 'g') return { type: 'toggleGrid' };
  if (key === 'r') return { type: 'toggleRulers' };
  if (e.key === 'Home') return { type: 'home' };
  if (e.key === 'End') return { type: 'end' };
  return null;
}

// Home and End: to the in (out) point, or to the very start (end) when there
// is none or the playhead is already there.
export function homeTime(t: number, inPoint: number | undefined): number {
  return inPoint === undefined || Math.abs(t - inPoint) <= 0.000001 ? 0 : inPoint;
}

export function endTime(t: number, outPoint: number | undefined, duration: number): number {
  return outPoint === undefined || Math.abs(t - outPoint) <= 0.000001 ? duration : outPoint;
}

export interface ShortcutRow {
  keys: string;
  action: string;
}

export function shortcutSheet(mod: string): { group: string; rows: ShortcutRow[] }[] {
  return [
    {
      group: 'Project',
      rows: [
        { keys: `${mod}N`, action: 'New project' },
        { keys: `${mod}O`, action: 'Open project' },
        { keys: `${mod}S`, action: 'Save · ⇧ Save as' },
        { keys: `${mod}E`, action: 'Export' },
        { keys: `${mod}Z`, action: 'Undo · ⇧ Redo' },
        { keys: `${mod}\\`, action: 'Show / hide side panel' },
      ],
    },
    {
      group: 'Playback',
      rows: [
        { keys: 'Space', action: 'Play / pause' },
        { keys: ', .', action: 'Previous / next frame (⇧ 1 s)' },
        { keys: '← →', action: 'Step frames (nothing selected)' },
        { keys: 'Home End', action: 'Go to In / Out · twice for ends' },
        { keys: 'I O', action: 'Set In / Out point' },
      ],
    },
    {
      group: 'Gauges',
      rows: [
        { keys: `${mod}A`, action: 'Select all visible gauges' },
        { keys: `${mod}D`, action: 'Duplicate selection' },
        { keys: '← ↑ → ↓', action: 'Nudge 1 px (⇧ 10 px)' },
        { keys: 'Delete', action: 'Remove selection (not on Timeline)' },
        { keys: 'Esc', action: 'Clear selection' },
      ],
    },
    {
      group: 'View',
      rows: [
        { keys: 'G', action: 'Toggle grid' },
        { keys: 'R', action: 'Toggle rulers & guides' },
        { keys: '?', action: 'This sheet' },
      ],
    },
  ];
}
