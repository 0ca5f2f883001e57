// What the user is doing right now with pointer, focus and keys, for the undo
// history's merge rules and the focus helpers.

let pointerDown = false;
let pointerPresses = 0;
let focusChanges = 0;
let keyRepeating = false;
let lastWasKey = false;
let pointerFocused: Element | null = null;

export function pointerHeld(): boolean {
  return pointerDown;
}
export function pointerPressCount(): number {
  return pointerPresses;
}
export function focusChangeCount(): number {
  return focusChanges;
}
export function keyAutoRepeating(): boolean {
  return keyRepeating;
}
export function lastInteractionWasKey(): boolean {
  return lastWasKey;
}
// The element that last received the focus from a pointer press.
export function focusedByPointer(element: Element | null): boolean {
  return element !== null && element === pointerFocused;
}

export function installInputTracking(target: Window): () => void {
  const release = () => {
    pointerDown = false;
  };
  const onPointerDown = () => {
    pointerDown = true;
    pointerPresses++;
    lastWasKey = false;
  };
  const onKeyDown = (e: KeyboardEvent) => {
    keyRepeating = e.repeat;
    lastWasKey = true;
  };
  const onKeyUp = () => {
    keyRepeating = false;
  };
  const onFocusIn = (e: FocusEvent) => {
    focusChanges++;
    pointerFocused = pointerDown && e.target instanceof Element ? e.target : null;
  };
  const onFocusOut = () => {
    focusChanges++;
  };
  const onBlur = () => {
    release();
    keyRepeating = false;
  };
  const opts = { capture: true };
  target.addEventListener('pointerdown', onPointerDown, opts);
  target.addEventListener('pointerup', release, opts);
  target.addEventListener('pointercancel', release, opts);
  target.addEventListener('blur', onBlur);
  target.addEventListener('keydown', onKeyDown, opts);
  target.addEventListener('keyup', onKeyUp, opts);
  target.addEventListener('focusin', onFocusIn, opts);
  target.addEventListener('focusout', onFocusOut, opts);
  return () => {
    target.removeEventListener('pointerdown', onPointerDown, opts);
    target.removeEventListener('pointerup', release, opts);
    target.removeEventListener('pointercancel', release, opts);
    target.removeEventListener('blur', onBlur);
    target.removeEventListener('keydown', onKeyDown, opts);
    target.removeEventListener('keyup', onKeyUp, opts);
    target.removeEventListener('focusin', onFocusIn, opts);
    target.removeEventListener('focusout', onFocusOut, opts);
  };
}

if (typeof window !== 'undefined') installInputTracking(window);
