import { describe, expect, it } from 'vitest';
import type { Gauge } from '../store';
import { duplicateGauges, nudgeGauges } from './gaugeEdits';
import { type EditorKeyContext, editorKeyAction, endTime, homeTime, shortcutSheet, topBarKeyAction } from './shortcuts';

const ctx: EditorKeyContext = { duration: 10, hasSelection: false, onTimeline: false, pointerHeld: false };

describe('editor keys', () => {
  it.each([
    [{ key: 'z', ctrlKey: true }, ctx, { type: 'undo' }],
    [{ key: 'Z', ctrlKey: true, shiftKey: true }, ctx, { type: 'redo' }],
    [{ key: 'y', metaKey: true }, ctx, { type: 'redo' }],
    [{ key: 'z', ctrlKey: true }, { ...ctx, pointerHeld: true }, { type: 'consumed' }],
    [{ key: '\\', ctrlKey: true }, ctx, { type: 'toggleSidePanel' }],
    [{ key: 'a', ctrlKey: true }, ctx, { type: 'selectAll' }],
    [{ key: 'a', ctrlKey: true, shiftKey: true }, ctx, null],
    [{ key: 'd', ctrlKey: true }, ctx, { type: 'duplicate' }],
    [{ key: 'k', ctrlKey: true }, ctx, null],
    [{ key: ',' }, ctx, { type: 'frame', n: -1 }],
    [{ key: '.' }, ctx, { type: 'frame', n: 1 }],
    [{ key: '<', shiftKey: true }, ctx, { type: 'second', n: -1 }],
    [{ key: '>', shiftKey: true }, ctx, { type: 'second', n: 1 }],
    [{ key: ';', code: 'Comma', shiftKey: true }, ctx, { type: 'second', n: -1 }],
    [{ key: ':', code: 'Period' }, ctx, { type: 'frame', n: 1 }],
    [{ key: ',' }, { ...ctx, duration: 0 }, null],
    [{ key: ' ' }, ctx, { type: 'togglePlay' }],
    [{ key: ' ', repeat: true }, ctx, null],
    [{ key: ' ' }, { ...ctx, duration: 0 }, null],
    [{ key: '?' }, ctx, { type: 'sheet' }],
    [{ key: '?', repeat: true }, ctx, null],
    [{ key: 'Escape' }, ctx, { type: 'clearSelection' }],
    [{ key: 'ArrowRight' }, ctx, { type: 'frame', n: 1 }],
    [{ key: 'ArrowLeft', shiftKey: true }, ctx, { type: 'second', n: -1 }],
    [{ key: 'ArrowRight', shiftKey: true }, { ...ctx, hasSelection: true }, { type: 'nudge', dx: 10, dy: 0 }],
    [{ key: 'ArrowUp' }, { ...ctx, hasSelection: true }, { type: 'nudge', dx: 0, dy: -1 }],
    [{ key: 'ArrowUp' }, ctx, null],
    [{ key: 'Delete' }, ctx, { type: 'remove' }],
    [{ key: 'Backspace' }, { ...ctx, onTimeline: true }, null],
    [{ key: 'I' }, ctx, { type: 'setIn' }],
    [{ key: 'o' }, ctx, { type: 'setOut' }],
    [{ key: 'o' }, { ...ctx, duration: 0 }, null],
    [{ key: 'g', repeat: true }, ctx, null],
    [{ key: 'g' }, { ...ctx, duration: 0 }, { type: 'toggleGrid' }],
    [{ key: 'r' }, ctx, { type: 'toggleRulers' }],
    [{ key: 'Home' }, ctx, { type: 'home' }],
    [{ key: 'End' }, { ...ctx, duration: 0 }, null],
  ])('%j', (press, context, action) => {
    expect(editorKeyAction(press, context)).toEqual(action);
  });

  it('goes Home to the in point, then to 0; End to the out point, then the end', () => {
    expect([homeTime(5, 2), homeTime(2, 2), homeTime(5, undefined)]).toEqual([2, 0, 0]);
    expect([endTime(5, 8, 10), endTime(8, 8, 10), endTime(5, undefined, 10)]).toEqual([8, 10, 10]);
  });

  it('lists 19 rows in the shortcut sheet', () => {
    expect(shortcutSheet('Ctrl+').flatMap((g) => g.rows)).toHaveLength(19);
  });
});

describe('top-bar keys', () => {
  it.each([
    [{ key: 's', ctrlKey: true }, 'save'],
    [{ key: 'S', ctrlKey: true, shiftKey: true }, 'saveAs'],
    [{ key: 'e', metaKey: true }, 'export'],
    [{ key: 'E', ctrlKey: true, shiftKey: true }, null],
    [{ key: 'n', ctrlKey: true, altKey: true }, null],
    [{ key: 'o', ctrlKey: true, repeat: true }, null],
    [{ key: 'o', ctrlKey: true }, 'open'],
    [{ key: 'n' }, null],
  ])('%j', (press, action) => {
    expect(topBarKeyAction(press)).toBe(action);
  });
});

// Partial style and value: nudging reads only the layout.
const gauge = (id: string, x: number, w = 0.2, locked = false, z = 0): Gauge => ({
  id, kind: 'speed', title: id, showTitle: true, visible: true, variant: 'numeric',
  layout: { x, y: 0.5, w, h: 0.1, z, locked }, style: {}, value: { field: 'speed' },
  timeline: { enabled: true, clips: [{ id: `c-${id}`, start: 0, end: 5, channels: {} }] },
}) as unknown as Gauge;

describe('nudge and duplicate', () => {
  const frame = { width: 1000, height: 1000 };
  it('stops at the frame edge and never reverses', () => {
    const moved = nudgeGauges([gauge('a', 0.895)], ['a'], 10, 0, frame)!;
    expect(moved[0].layout.x).toBeCloseTo(0.9, 9);
    expect(nudgeGauges(moved, ['a'], 10, 0, frame)).toBeNull();
    expect(nudgeGauges([gauge('l', 0.5, 0.2, true)], ['l'], 1, 0, frame)).toBeNull();
  });

  it('copies in stacking order with new ids, offset, on top and unlocked', () => {
    const result = duplicateGauges([gauge('a', 0.3, 0.2, true, 2), gauge('b', 0.895, 0.2, false, 1)], ['a', 'b'])!;
    const copies = result.gauges.slice(2);
    expect(copies.map((g) => g.title)).toEqual(['b', 'a']);
    expect(copies.map((g) => [g.layout.z, g.layout.locked])).toEqual([[3, false], [4, false]]);
    expect(copies[0].layout.x).toBeCloseTo(0.9, 9);
    expect(copies[1].layout.x).toBeCloseTo(0.31, 9);
    expect(copies[0].timeline!.clips[0].id).not.toBe('c-b');
    expect(new Set(result.copies).size).toBe(2);
  });
});
