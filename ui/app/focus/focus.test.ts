// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { activateTrap, onBackdropClick } from './focusTrap';
import { isTypingTarget, shortcutsSuspended } from './typingTarget';

function el(html: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = html;
  document.body.appendChild(host);
  return host.firstElementChild as HTMLElement;
}

describe('typing targets', () => {
  it.each([
    ['<input type="text">', 'a', {}, true],
    ['<input type="range">', 'k', {}, false],
    ['<input type="range">', 'ArrowLeft', {}, true],
    ['<input type="checkbox">', ' ', {}, true],
    ['<textarea></textarea>', 'z', { ctrlKey: true }, true],
    ['<select></select>', 'z', { ctrlKey: true }, false],
    ['<select></select>', 'z', {}, true],
    ['<div role="radiogroup"><button role="radio">x</button></div>', 'ArrowRight', {}, true],
    ['<button>x</button>', ' ', {}, true],
    ['<button>x</button>', 'ArrowRight', {}, false],
    ['<div data-arrow-keys><span>clip</span></div>', 'ArrowLeft', {}, true],
    ['<div contenteditable="true"></div>', 'k', {}, true],
    ['<div></div>', 'k', {}, false],
  ])('%s with %s', (html, key, mods, expected) => {
    const node = el(html);
    const target = node.querySelector('button, span') ?? node;
    expect(isTypingTarget({ key, target, ...mods })).toBe(expected);
  });

  it('suspends shortcuts while signed out, while panels are open and under modals', () => {
    const base = { signedIn: true, accountOpen: false, publishOpen: false, exportOpen: false };
    expect(shortcutsSuspended(base)).toBe(false);
    expect(shortcutsSuspended({ ...base, signedIn: false })).toBe(true);
    expect(shortcutsSuspended({ ...base, exportOpen: true })).toBe(true);
    const modal = el('<div aria-modal="true"></div>');
    expect(shortcutsSuspended(base)).toBe(true);
    modal.remove();
    const inert = el('<div inert><div data-editor-root></div></div>');
    expect(shortcutsSuspended(base)).toBe(true);
    inert.remove();
  });
});

describe('focus traps', () => {
  const press = (key: string, shift = false) =>
    document.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey: shift, bubbles: true, cancelable: true }));

  it('closes only the inner dialog on Escape and gives the focus back', () => {
    const opener = el('<button>open</button>');
    opener.focus();
    const outer = el('<div><button>o1</button><button>o2</button></div>');
    const inner = el('<div><input data-autofocus><button>i2</button></div>');
    const closeOuter = vi.fn();
    const closeInner = vi.fn();
    const releaseOuter = activateTrap(outer, closeOuter);
    expect(document.activeElement?.textContent).toBe('o1');
    const releaseInner = activateTrap(inner, closeInner);
    expect(document.activeElement?.tagName).toBe('INPUT');
    press('Escape');
    expect(closeInner).toHaveBeenCalledTimes(1);
    expect(closeOuter).not.toHaveBeenCalled();
    releaseInner();
    expect(document.activeElement?.textContent).toBe('o1');
    press('Tab', true);
    expect(document.activeElement?.textContent).toBe('o2');
    press('Tab');
    expect(document.activeElement?.textContent).toBe('o1');
    releaseOuter();
    expect(document.activeElement).toBe(opener);
  });

  it('does not close on a drag that ends on the backdrop', () => {
    const backdrop = el('<div><div class="dialog"></div></div>');
    const dialog = backdrop.querySelector('.dialog')!;
    const close = vi.fn();
    const click = onBackdropClick(close);
    dialog.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    click({ target: backdrop, currentTarget: backdrop });
    expect(close).not.toHaveBeenCalled();
    backdrop.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    click({ target: backdrop, currentTarget: backdrop });
    expect(close).toHaveBeenCalledTimes(1);
  });
});
