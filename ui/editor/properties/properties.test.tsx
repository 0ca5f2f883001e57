// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const files = vi.hoisted(() => ({ size: 0 }));
vi.mock('../../app/commands', async (original) => ({
  ...(await original<typeof import('../../app/commands')>()),
  readBinaryFile: async () => new Uint8Array(files.size).buffer,
}));
vi.mock('../../app/dialogs', async (original) => ({
  ...(await original<typeof import('../../app/dialogs')>()),
  pickImageFile: async () => '/pictures/logo.png',
}));

import { type Gauge, useAppStore } from '../../app/store';
import { createGauge } from '../../gauges';
import { InspectorPanel } from './PropertiesPanel';
import { readImage } from './sections/ImageField';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
function render(): HTMLElement {
  const host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root!.render(<InspectorPanel />));
  return host;
}
const store = useAppStore;
const titles = (host: HTMLElement) => [...host.querySelectorAll('.tl-section-title, .tl-section h3, h3')].map((h) => h.textContent?.trim());

function put(...gauges: Gauge[]) {
  act(() => {
    store.getState().resetProject();
    store.getState().setProject({ resolution: { width: 1920, height: 1080 } });
    store.getState().setGauges(gauges, false);
    store.getState().select(gauges[0]?.id ?? null);
  });
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

// Rendering the whole column is slow under a loaded machine.
describe('gauge inspector', { timeout: 30_000 }, () => {
  it('asks for a selection, then shows the sections the gauge calls for', () => {
    put();
    const host = render();
    expect(host.textContent).toContain('Select a gauge on the canvas to edit its data, style, and layout.');
    act(() => put({ ...createGauge('speedometer', 'metric'), id: 'a' }));
    const shown = host.textContent ?? '';
    for (const t of ['Gauge', 'Value', 'Unit label', 'Title', 'Backplate', 'Data & motion', 'Transform']) expect(shown).toContain(t);
    expect(shown).not.toContain('Zones');
    act(() => put({ ...createGauge('heartRateZones', 'metric'), id: 'z' }));
    expect(host.textContent).toContain('Zones');
    expect(host.querySelector('[aria-label="Remove zone 1"]')).not.toBeNull();
  });

  it('contains a gauge that fails to render and recovers on the next one', () => {
    const broken = { ...createGauge('speedometer', 'metric'), id: 'bad', style: undefined } as unknown as Gauge;
    const good = { ...createGauge('speedometer', 'metric'), id: 'good' };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    put(broken, good);
    const host = render();
    expect(host.textContent).toContain("Couldn't render inspector for this gauge.");
    act(() => store.getState().select('good'));
    expect(host.textContent).not.toContain("Couldn't render");
  });

  it('clamps a typed width and gives a run of typing one history key', () => {
    put({ ...createGauge('speedometer', 'metric'), id: 'a' });
    const host = render();
    const width = host.querySelector<HTMLInputElement>('input[aria-label="Width (px)"]')!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    act(() => {
      setter.call(width, '10');
      width.dispatchEvent(new Event('input', { bubbles: true }));
      width.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    expect(Math.round(store.getState().gauges[0].layout.w * 1920)).toBe(39);
    const title = host.querySelector<HTMLInputElement>('input[aria-label="Gauge title"]')!;
    const keys: (string | undefined)[] = [];
    const real = store.getState().patchGaugeDeep;
    act(() => store.setState({ patchGaugeDeep: (id, change, key) => { keys.push(key); real(id, change, key); } }));
    for (const text of ['S', 'Sp', 'Spd']) {
      act(() => {
        setter.call(title, text);
        title.dispatchEvent(new Event('input', { bubbles: true }));
      });
    }
    act(() => store.setState({ patchGaugeDeep: real }));
    expect(store.getState().gauges[0].title).toBe('Spd');
    // One key for the whole run, which the history merges into one step.
    expect(keys).toEqual(['a:title', 'a:title', 'a:title']);
  });
});

describe('images', { timeout: 30_000 }, () => {
  it.each([[3 * 1024 * 1024, false], [2 * 1024 * 1024 + 1, false], [1024 * 1024, true]])('%i bytes stored: %s', async (size, ok) => {
    files.size = size;
    const read = await readImage('/pictures/logo.png');
    expect(read.ok).toBe(ok);
    if (read.ok) expect(read.url.startsWith('data:image/png;base64,')).toBe(true);
    else expect(read.title).toBe('Image is over 2 MB — resize it first.');
  });
});
