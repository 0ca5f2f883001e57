// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { useAppStore } from '../store';
import { CartoKeyField } from './CartoKeyField';
import { savedCountLine } from './StravaConnections';
import { formatActivityDate } from '../account/stravaFormat';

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
  useAppStore.getState().setCartoKey('');
});

function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const button = (host: HTMLElement, label: string) =>
  [...host.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement | undefined;
const flush = () => act(async () => { await new Promise((r) => setTimeout(r, 0)); });

describe('CARTO key field', () => {
  it('trims, checks and stores a key; offers Remove only while the stored key is shown', async () => {
    const asked: string[] = [];
    const host = render(<CartoKeyField fallback="OSM Dark" verify={async (k) => { asked.push(k); return true; }} />);
    const input = host.querySelector('input')!;
    expect(host.textContent).toContain('No key — rendering the free OSM Dark instead.');
    expect(button(host, 'Verify')!.disabled).toBe(true);
    type(input, '  abc123  ');
    act(() => button(host, 'Verify')!.click());
    await flush();
    expect(asked).toEqual(['abc123']);
    expect(input.value).toBe('abc123');
    expect(useAppStore.getState().cartoKey).toBe('abc123');
    expect(host.textContent).toContain('Key active — CARTO tiles in use.');
    type(input, 'abc1234');
    expect(button(host, 'Verify')).toBeDefined();
    expect(button(host, 'Remove')).toBeUndefined();
    type(input, 'abc123');
    act(() => button(host, 'Remove')!.click());
    expect(useAppStore.getState().cartoKey).toBe('');
    expect(input.value).toBe('');
  });

  it.each([
    [async () => false, "CARTO didn't accept that key (it still serves the watermark tile)."],
    [async () => { throw 'offline'; }, "Couldn't reach CARTO — check your connection and try again."],
  ])('shows the refusal or failure state', async (verify, text) => {
    const host = render(<CartoKeyField fallback="OSM Light" verify={verify} />);
    type(host.querySelector('input')!, 'key');
    act(() => button(host, 'Verify')!.click());
    await flush();
    expect(host.textContent).toContain(text);
    expect(useAppStore.getState().cartoKey).toBe('');
    type(host.querySelector('input')!, 'key2');
    expect(host.textContent).toContain('No key — rendering the free OSM Light instead.');
  });
});

describe('Strava texts', () => {
  it('counts saved activities in the singular and the plural', () => {
    expect([0, 1, 3].map(savedCountLine)).toEqual([
      'Activities you import are saved to your account.',
      '1 Strava activity saved to your account.',
      '3 Strava activities saved to your account.',
    ]);
  });

  it('dates activities as today, yesterday or by day', () => {
    const now = new Date(2026, 5, 10, 18, 0);
    const at = (d: Date) => d.getTime() / 1000;
    expect(formatActivityDate(at(new Date(2026, 5, 10, 8, 5)), undefined, now)).toMatch(/^Today, /);
    expect(formatActivityDate(at(new Date(2026, 5, 9, 8, 5)), undefined, now)).toMatch(/^Yesterday, /);
    expect(formatActivityDate(at(new Date(2025, 0, 2, 8, 5)), undefined, now)).toMatch(/2025/);
  });
});
