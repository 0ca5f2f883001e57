// The timeline's window-wide keys. They listen in the capture phase, so they
// run before the frame's and a consumed key (Ctrl+A, Ctrl+D, Delete, Escape)
// never reaches the gauges while the timeline shows.
import { useEffect } from 'react';
import { isTypingTarget, shortcutsSuspended } from '../../app/focus/typingTarget';
import { clipboardEntries, splittableClips, useAppStore } from '../../app/store';

export type TimelineKeyAction = 'copy' | 'cut' | 'paste' | 'duplicate' | 'selectAll' | 'split' | 'remove' | 'clear';

export interface TimelineKeyContext {
  hasSelection: boolean;
  hasClipboard: boolean;
  canSplit: boolean;
  popoverOpen: boolean;
}

export interface KeyEventLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export function timelineKeyAction(e: KeyEventLike, ctx: TimelineKeyContext): TimelineKeyAction | null {
  const mod = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (mod && !e.altKey) {
    if (key === 'c') return ctx.hasSelection ? 'copy' : null;
    if (key === 'x') return ctx.hasSelection ? 'cut' : null;
    if (key === 'v') return ctx.hasClipboard ? 'paste' : null;
    if (key === 'd') return ctx.hasSelection ? 'duplicate' : null;
    if (key === 'a') return 'selectAll';
    if (key === 'b') return ctx.canSplit ? 'split' : null;
    return null;
  }
  if (mod) return null;
  if (key === 's' && !e.altKey) return ctx.canSplit ? 'split' : null;
  if (key === 'Delete' || key === 'Backspace') return 'remove';
  if (key === 'Escape') return ctx.hasSelection && !ctx.popoverOpen ? 'clear' : null;
  return null;
}

export function runTimelineAction(action: TimelineKeyAction): void {
  const s = useAppStore.getState();
  switch (action) {
    case 'copy': return s.copyClips();
    case 'cut': return s.cutClips();
    case 'paste': return s.pasteAtPlayhead();
    case 'duplicate': return s.duplicateClips(s.selectedClipIds);
    case 'selectAll': return s.selectAllClips();
    case 'split': return s.splitClipsAt(splittableClips(s), s.currentTime);
    case 'remove': return s.removeClips(s.selectedClipIds);
    case 'clear': return s.selectClips([]);
  }
}

export function useTimelineKeys(popoverOpen: () => boolean): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || isTypingTarget(e)) return;
      const s = useAppStore.getState();
      if (shortcutsSuspended(s)) return;
      const target = e.target instanceof Element ? e.target : null;
      if (target?.closest('[data-curve-editor]')) return;
      const menuOpen = document.querySelector('[role="menu"]') !== null;
      const action = timelineKeyAction(e, {
        hasSelection: s.selectedClipIds.length > 0,
        hasClipboard: clipboardEntries(s.clipboard).length > 0,
        canSplit: splittableClips(s).length > 0,
        popoverOpen: popoverOpen() || menuOpen,
      });
      if (!action) return;
      e.preventDefault();
      runTimelineAction(action);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [popoverOpen]);
}
