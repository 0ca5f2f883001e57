// The announcement of a new draft, bottom right; it closes itself after 15
// seconds unless the pointer or the focus is on it.
import { X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { trapDepth } from '../../app/focus/focusTrap';
import { openDraft } from './draftActions';
import { useDraftOpener } from './draftOpenContext';
import { activityVerb } from './draftTexts';
import { type Draft, useWatchFolder } from './watchStore';

const CLOSE_AFTER_MS = 15_000;

export function DraftToast() {
  const onOpenDraft = useDraftOpener();
  const toast = useWatchFolder((s) => s.toast);
  const root = useRef<HTMLDivElement>(null);
  const hovered = useRef(false);
  const previousFocus = useRef<Element | null>(null);
  useEffect(() => {
    if (!toast) return;
    const timer = setInterval(() => {
      if (hovered.current || root.current?.contains(document.activeElement)) return;
      useWatchFolder.setState({ toast: null });
    }, CLOSE_AFTER_MS);
    return () => clearInterval(timer);
  }, [toast]);
  if (!toast || trapDepth() > 0) return null;
  const close = (then?: (d: Draft) => void) => {
    const hadFocus = root.current?.contains(document.activeElement);
    const back = previousFocus.current;
    if (then) then(toast);
    else useWatchFolder.setState({ toast: null });
    if (hadFocus && back instanceof HTMLElement) back.focus();
  };
  return (
    <div ref={root} className="draft-toast" role="status"
      onPointerEnter={() => (hovered.current = true)} onPointerLeave={() => (hovered.current = false)}
      onFocusCapture={(e) => {
        if (!root.current?.contains(e.relatedTarget as Node | null)) previousFocus.current = e.relatedTarget as Element | null;
      }}>
      <span>Your {activityVerb(toast.activity)} overlay is ready · {toast.name}</span>
      <button type="button" className="tl-btn is-primary" onClick={() => close((d) => void openDraft(d, onOpenDraft))}>Open</button>
      <button type="button" className="tl-icon-btn" aria-label="Dismiss" title="Dismiss" onClick={() => close()}>
        <X size={12} aria-hidden="true" />
      </button>
    </div>
  );
}
