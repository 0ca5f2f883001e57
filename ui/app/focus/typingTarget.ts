// Whether a key press belongs to the element that has the focus, so global
// shortcuts leave it alone.
import { focusedByPointer } from './inputState';

const NON_TEXT_INPUTS = new Set(['range', 'checkbox', 'radio', 'color', 'button', 'submit', 'reset', 'file', 'image']);
const NAV_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End']);
const ARROWS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);
const NAV_ROLES = new Set(['slider', 'radio', 'radiogroup', 'menu', 'menuitem', 'menuitemradio', 'menuitemcheckbox', 'tab', 'tablist', 'listbox', 'option']);
// Timeline clips and the curve editor take arrow keys for nudging.
export const ARROW_KEY_OWNER_ATTR = 'data-arrow-keys';

export interface KeyLike {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  target: EventTarget | null;
}

export function isTypingTarget(event: KeyLike): boolean {
  const el = event.target instanceof Element ? event.target : null;
  if (!el) return false;
  const tag = el.tagName;
  if ((el as HTMLElement).isContentEditable || el.getAttribute('contenteditable') === 'true' || tag === 'TEXTAREA') return true;
  if (tag === 'INPUT' && !NON_TEXT_INPUTS.has(((el as HTMLInputElement).type || 'text').toLowerCase())) return true;
  if (event.ctrlKey || event.metaKey) return false;
  if (tag === 'SELECT') return true;
  if (ARROWS.has(event.key) && el.closest(`[${ARROW_KEY_OWNER_ATTR}]`)) return true;
  if (NAV_KEYS.has(event.key)) {
    const role = el.getAttribute('role') ?? '';
    const inGroup = el.closest('[role="radiogroup"],[role="menu"],[role="tablist"],[role="listbox"]') !== null;
    const openMenuButton = el.getAttribute('aria-haspopup') !== null && el.getAttribute('aria-expanded') === 'true';
    const nativeNav = tag === 'INPUT' && ['range', 'radio'].includes((el as HTMLInputElement).type);
    if (NAV_ROLES.has(role) || inGroup || openMenuButton || nativeNav) return true;
  }
  if (event.key === ' ' || event.key === 'Spacebar') {
    const buttonish = ['BUTTON', 'A', 'SUMMARY', 'INPUT'].includes(tag) || el.getAttribute('role') === 'button';
    if (buttonish) return !focusedByPointer(el);
  }
  return false;
}

const isMac = () => typeof navigator !== 'undefined' && /Mac|iPhone|iPad/i.test(navigator.platform || navigator.userAgent);

export const MOD_KEY: string = isMac() ? '⌘' : 'Ctrl+';
export const ALT_KEY: string = isMac() ? '⌥' : 'Alt';

export interface SuspendingState {
  signedIn: boolean;
  accountOpen: boolean;
  publishOpen: boolean;
  exportOpen: boolean;
}

// The editor's root carries this attribute so that an inert ancestor can be found.
export const EDITOR_ROOT_ATTR = 'data-editor-root';

export function shortcutsSuspended(state: SuspendingState, doc: Document | undefined = typeof document === 'undefined' ? undefined : document): boolean {
  if (!state.signedIn || state.accountOpen || state.publishOpen || state.exportOpen) return true;
  if (!doc) return false;
  if (doc.querySelector('[aria-modal="true"]')) return true;
  const editor = doc.querySelector(`[${EDITOR_ROOT_ATTR}]`);
  return editor !== null && editor.closest('[inert]') !== null;
}
