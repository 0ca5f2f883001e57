// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { type Gauge, useAppStore } from '../../app/store';
import { ClipInspector } from './ClipPanel';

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
});

function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const gauge = (clips: Gauge['timeline']) => ({
  id: 'g', kind: 'speedometer', title: 'Speed', showTitle: true, visible: true, variant: 'mini',
  layout: { x: 0, y: 0, w: 0.1, h: 0.1, z: 0, locked: false }, style: {}, value: { field: 'speed' }, timeline: clips,
}) as unknown as Gauge;

describe('clip panel', () => {
  it('keeps the label as typed while focused, stores it trimmed, and undoes the typing in one step', () => {
    useAppStore.getState().resetProject();
    useAppStore.setState({ gauges: [gauge({ enabled: true, clips: [{ id: 'c', start: 0, end: 4, channels: {} }] })], duration: 10 });
    useAppStore.getState().selectClips(['c']);
    const host = render(<ClipInspector />);
    const input = host.querySelector<HTMLInputElement>('input[aria-label="Clip label"]')!;
    act(() => input.focus());
    for (const text of ['F', 'Fade', 'Fade ', 'Fade i', 'Fade in']) {
      type(input, text);
      expect(input.value).toBe(text);
    }
    expect(useAppStore.getState().gauges[0].timeline!.clips[0].label).toBe('Fade in');
    act(() => useAppStore.getState().undo());
    expect(useAppStore.getState().gauges[0].timeline!.clips[0]).not.toHaveProperty('label');
  });

  it.each([
    [{ enabled: false, clips: [] }, 'Speed is always visible — animation is off for this gauge.'],
    [{ enabled: true, clips: [] }, 'Speed is hidden for the whole video — it has no clips.'],
  ])('tells what a gauge without a clip shows', (timeline, text) => {
    useAppStore.getState().resetProject();
    useAppStore.setState({ gauges: [gauge(timeline)], duration: 10, selectedId: 'g', selectedIds: ['g'] });
    const host = render(<ClipInspector />);
    expect(host.textContent).toContain(text);
  });
});
