// The window-wide keys of the editor and of the top bar.
import { useEffect } from 'react';
import { isTypingTarget, shortcutsSuspended } from '../focus/typingTarget';
import { pointerHeld } from '../focus/inputState';
import { useAppStore } from '../store';
import { setInPoint, setOutPoint, stepFrame, stepOneSecond } from '../../editor/transport/playbackActions';
import { duplicateGauges, nudgeGauges } from './gaugeEdits';
import { type WebProjects, newProject, openProject, saveProject } from './projectActions';
import { editorKeyAction, endTime, homeTime, topBarKeyAction } from './shortcuts';

function suspended(): boolean {
  return shortcutsSuspended(useAppStore.getState());
}

function focusGaugeSoon(id: string | undefined): void {
  requestAnimationFrame(() => {
    const active = document.activeElement;
    if (id && (!active || active === document.body)) {
      document.querySelector<HTMLElement>(`[data-gauge-id="${CSS.escape(id)}"]`)?.focus();
    }
  });
}

export function useTopBarKeys(web?: WebProjects): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (suspended()) return;
      const action = topBarKeyAction(e);
      if (!action) return;
      e.preventDefault();
      if (action === 'export') useAppStore.getState().setExportOpen(true);
      if (action === 'new') void newProject(web);
      if (action === 'open') void openProject(web);
      if (action === 'save' || action === 'saveAs') void saveProject(action === 'saveAs', web);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [web]);
}

export function useEditorKeys(active: boolean, onSheet: () => void): void {
  useEffect(() => {
    if (!active) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || isTypingTarget(e) || suspended()) return;
      const s = useAppStore.getState();
      const action = editorKeyAction(e, {
        duration: s.duration, hasSelection: s.selectedIds.length > 0, onTimeline: s.activePanel === 'timeline',
        pointerHeld: pointerHeld(),
      });
      if (!action) return;
      e.preventDefault();
      switch (action.type) {
        case 'undo': return s.undo();
        case 'redo': return s.redo();
        case 'toggleSidePanel': return s.toggleSidePanel();
        case 'selectAll': {
          const ids = s.gauges.filter((g) => g.visible).map((g) => g.id);
          useAppStore.setState({ selectedIds: ids, selectedId: ids.at(-1) ?? null });
          return;
        }
        case 'duplicate': {
          const result = duplicateGauges(s.gauges, s.selectedIds);
          if (!result) return;
          s.setGauges(result.gauges);
          useAppStore.setState({ selectedIds: result.copies, selectedId: result.copies.at(-1) ?? null });
          return;
        }
        case 'consumed': return;
        case 'frame': return stepFrame(action.n);
        case 'second': return stepOneSecond(action.n);
        case 'sheet': return onSheet();
        case 'clearSelection': {
          const first = s.selectedIds[0];
          s.select(null);
          focusGaugeSoon(first);
          return;
        }
        case 'togglePlay': return s.togglePlay();
        case 'nudge': {
          const moved = nudgeGauges(s.gauges, s.selectedIds, action.dx, action.dy, s.project.resolution);
          if (moved) s.setGauges(moved, true, 'nudge');
          return;
        }
        case 'remove': {
          if (s.selectedIds.length === 0) return;
          const gone = new Set(s.selectedIds);
          s.setGauges(s.gauges.filter((g) => !gone.has(g.id)));
          s.select(null);
          return;
        }
        case 'setIn': return setInPoint();
        case 'setOut': return setOutPoint();
        case 'toggleGrid': return s.setShowGrid(!s.showGrid);
        case 'toggleRulers': return s.setShowRulers(!s.showRulers);
        case 'home': return s.setCurrentTime(homeTime(s.currentTime, s.project.inPoint));
        case 'end': return s.setCurrentTime(endTime(s.currentTime, s.project.outPoint, s.duration));
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active, onSheet]);
}
