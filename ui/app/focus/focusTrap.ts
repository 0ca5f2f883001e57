// One focus trap for every dialog: a stack, so Escape and Tab belong to the
// dialog on top only.
import { type RefObject, useEffect, useRef } from 'react';
import { lastInteractionWasKey } from './inputState';

const FOCUSABLE = 'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

const trapStack: HTMLElement[] = [];
let pendingFocus: HTMLElement | null = null;
let lastPressTarget: EventTarget | null = null;

if (typeof window !== 'undefined') {
  window.addEventListener('pointerdown', (e) => {
    lastPressTarget = e.target;
  }, true);
}

export function trapDepth(): number {
  return trapStack.length;
}

function visible(el: HTMLElement): boolean {
  if (el.hidden) return false;
  const style = typeof getComputedStyle === 'function' ? getComputedStyle(el) : null;
  return !style || (style.display !== 'none' && style.visibility !== 'hidden');
}

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (el) => visible(el) && el.getAttribute('tabindex') !== '-1' && !(el as HTMLButtonElement).disabled,
  );
}

export function focusElement(el: HTMLElement | null | undefined): void {
  if (!el || !el.isConnected) return;
  el.focus();
  pendingFocus = document.activeElement === el ? null : el;
}

export function blurActive(): void {
  const active = document.activeElement;
  if (active instanceof HTMLElement) active.blur();
}

export function refocusSoon(ref: RefObject<HTMLElement | null>): void {
  requestAnimationFrame(() => {
    if (!lastInteractionWasKey()) return;
    const active = document.activeElement;
    const idle = !active || active === document.body || (active as HTMLButtonElement).disabled === true;
    if (idle && ref.current) focusElement(ref.current);
  });
}

export function onBackdropClick(handler: () => void) {
  return (event: { target: EventTarget | null; currentTarget: EventTarget | null }) => {
    if (event.target === event.currentTarget && lastPressTarget === event.currentTarget) handler();
  };
}

function insideInert(el: HTMLElement): boolean {
  return el.closest('[inert]') !== null;
}

export function activateTrap(dialog: HTMLElement, onClose: () => void): () => void {
  const returnTo = (pendingFocus ?? document.activeElement) as HTMLElement | null;
  pendingFocus = null;
  trapStack.push(dialog);
  const first = dialog.querySelector<HTMLElement>('[autofocus], [data-autofocus]') ?? focusableIn(dialog)[0];
  first?.focus();

  const onKey = (e: KeyboardEvent) => {
    if (trapStack[trapStack.length - 1] !== dialog || e.defaultPrevented || insideInert(dialog)) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onClose();
      return;
    }
    if (e.key !== 'Tab') return;
    const items = focusableIn(dialog);
    if (items.length === 0) {
      e.preventDefault();
      return;
    }
    const firstItem = items[0];
    const lastItem = items[items.length - 1];
    const active = document.activeElement as HTMLElement | null;
    const outside = !active || !dialog.contains(active);
    if (e.shiftKey && (outside || active === firstItem)) {
      e.preventDefault();
      lastItem.focus();
    } else if (!e.shiftKey && (outside || active === lastItem)) {
      e.preventDefault();
      firstItem.focus();
    }
  };
  document.addEventListener('keydown', onKey);

  return () => {
    document.removeEventListener('keydown', onKey);
    const at = trapStack.lastIndexOf(dialog);
    if (at >= 0) trapStack.splice(at, 1);
    if (returnTo && returnTo.isConnected) returnTo.focus();
    const active = document.activeElement;
    if (!active || active === document.body) {
      const top = trapStack[trapStack.length - 1];
      if (top) (top.querySelector<HTMLElement>('[autofocus], [data-autofocus]') ?? focusableIn(top)[0])?.focus();
    }
  };
}

export function useFocusTrap(dialog: RefObject<HTMLElement | null>, onClose: () => void, active = true): void {
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    const el = dialog.current;
    if (!active || !el) return;
    return activateTrap(el, () => close.current());
  }, [active, dialog]);
}
