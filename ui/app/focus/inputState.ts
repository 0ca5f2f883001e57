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
  const capture = { capture: true };
  const listeners: [string, EventListener, AddEventListenerOptions | undefined][] = [
    ['pointerdown', onPointerDown as EventListener, capture],
    ['pointerup', release, capture],
    ['pointercancel', release, capture],
    ['blur', onBlur, undefined],
    ['keydown', onKeyDown as EventListener, capture],
    ['keyup', onKeyUp as EventListener, capture],
    ['focusin', onFocusIn as EventListener, capture],
    ['focusout', onFocusOut as EventListener, capture],
  ];
  for (const [type, listener, options] of listeners) target.addEventListener(type, listener, options);
  return () => {
    for (const [type, listener, options] of listeners) target.removeEventListener(type, listener, options);
  };
}

if (typeof window !== 'undefined') installInputTracking(window);
