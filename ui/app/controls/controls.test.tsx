// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FormRow } from './FormRow';
import { IconButton } from './IconButton';
import { NumberInput } from './NumberInput';
import { Section } from './Section';
import { Select } from './Select';
import { SegmentedControl } from './SegmentedControl';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
function render(node: React.ReactNode): HTMLElement {
  const host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root!.render(node));
  return host;
}
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
  localStorage.clear();
});

function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('NumberInput', () => {
  it('commits clamped numbers as typed and keeps unreadable text on show', () => {
    const onChange = vi.fn();
    const host = render(<NumberInput value={3} min={0} onChange={onChange} label="Size" />);
    const input = host.querySelector('input')!;
    type(input, '-5');
    type(input, 'abc');
    expect(input.value).toBe('abc');
    expect(onChange.mock.calls).toEqual([[0]]);
    act(() => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true })));
    expect(onChange.mock.calls.at(-1)).toEqual([4]);
  });

  it('with commitOnBlur commits on leaving, and Escape cancels', () => {
    const onChange = vi.fn();
    const host = render(<NumberInput value={3} commitOnBlur onChange={onChange} label="Size" />);
    const input = host.querySelector('input')!;
    act(() => input.focus());
    type(input, '8');
    act(() => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    act(() => input.blur());
    expect(onChange).not.toHaveBeenCalled();
    act(() => input.focus());
    type(input, '9');
    act(() => input.blur());
    expect(onChange.mock.calls).toEqual([[9]]);
  });
});

describe('rows, sections and buttons', () => {
  it('names a control in a row by the row label', () => {
    const host = render(<FormRow label="Unit" hint="Shown beside the value"><Select value="x" options={[{ value: 'kmh', label: 'km/h' }]} onChange={() => undefined} /></FormRow>);
    const label = host.querySelector('label')!;
    const select = host.querySelector('select')!;
    expect(select.getAttribute('aria-labelledby')).toBe(label.id);
    expect(label.id).toBe(`${select.id}-label`);
    expect(label.title).toBe('Shown beside the value');
    const missing = select.querySelector('option')!;
    expect([missing.value, missing.disabled, select.value]).toEqual(['x', true, 'x']);
  });

  it('persists a collapsible section and labels its switch', () => {
    const host = render(
      <Section title="Title Bar" id="title" collapsible toggle={{ value: true, onChange: () => undefined }}>
        <p>body</p>
      </Section>,
    );
    expect(host.querySelector('[role="switch"]')!.getAttribute('aria-label')).toBe('Show title bar');
    act(() => host.querySelector<HTMLButtonElement>('.tl-section-disclosure')!.click());
    expect(host.querySelector('p')).toBeNull();
    expect(localStorage.getItem('tl.section.title')).toBe('0');
  });

  it('puts the shortcut in an icon button tooltip', () => {
    const host = render(<IconButton label="Undo" shortcut="Ctrl+Z" pressed={false}>u</IconButton>);
    const button = host.querySelector('button')!;
    expect([button.title, button.getAttribute('aria-pressed')]).toEqual(['Undo (Ctrl+Z)', 'false']);
  });

  it('moves a segmented choice with arrow keys, skipping disabled ones', () => {
    const onChange = vi.fn();
    const host = render(
      <SegmentedControl value="a" label="Align" onChange={onChange}
        options={[{ value: 'a', label: 'A' }, { value: 'b', label: 'B', disabled: true }, { value: 'c', label: 'C' }]} />,
    );
    const buttons = host.querySelectorAll<HTMLButtonElement>('[role="radio"]');
    expect([...buttons].map((b) => b.tabIndex)).toEqual([0, -1, -1]);
    act(() => buttons[0].dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true })));
    act(() => buttons[0].dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true })));
    act(() => buttons[0].click());
    expect(onChange.mock.calls).toEqual([['c'], ['c']]);
  });
});
