// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeInstallState, ResolveStatus } from '../index';
import { connectionState } from './connectionState';
import { ResolveConnection, type ConnectionView } from './ResolveConnection';
import { renderNote } from './ResolveOptions';
import { markSeenRunning } from './resolveSendStore';
import { RESOLVE_POLL_MS, useResolvePanel, type ResolvePanel } from './useResolvePanel';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const env = vi.hoisted(() => ({ desktop: true }));
const bridge = vi.hoisted(() => ({ status: vi.fn(), install: vi.fn(), installBridge: vi.fn() }));
vi.mock('../../app/platform', () => ({ isDesktop: () => env.desktop, isWeb: false }));
vi.mock('../index', async (orig) => ({
  ...(await orig<object>()),
  resolveStatus: bridge.status,
  resolveInstallState: bridge.install,
  resolveInstallBridge: bridge.installBridge,
}));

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
  vi.useRealTimers();
});

const status = (over: Partial<ResolveStatus> = {}): ResolveStatus => ({
  running: true, project: 'Race day', timeline: 'Main edit', fps: 25, width: 1920, height: 1080, videoTracks: 1,
  startFrame: 86400, ageSecs: 0, version: '5', ...over,
});
const installed: BridgeInstallState = { installed: true, upToDate: true, path: '/s/Tessaloom.lua', version: '5' };
const missing: BridgeInstallState = { installed: false, upToDate: false, path: '/s/Tessaloom.lua', version: '5' };

function view(s: ResolveStatus | null, i: BridgeInstallState | null, checkFailed = false): ConnectionView {
  return {
    status: s, install: i, checkFailed, busy: false, ...connectionState({ status: s, install: i, checkFailed, busy: false }),
    installBridge: vi.fn(async () => undefined), retry: vi.fn(),
  };
}
// The text nodes in order, one space between them.
function shown(host: HTMLElement): string {
  const walk = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
  const parts: string[] = [];
  for (let n = walk.nextNode(); n; n = walk.nextNode()) parts.push(n.textContent ?? '');
  return parts.join(' ').replace(/\s+/g, ' ').trim();
}
const buttons = (host: HTMLElement) => [...host.querySelectorAll('button')].map((b) => b.textContent?.trim());

describe('ResolveConnection', () => {
  beforeEach(() => { env.desktop = true; });

  // Order matters: the setup link disappears for good once a bridge was seen.
  it.each([
    ['checking', null, null, false, 'Checking for DaVinci Resolve…', []],
    ['check failed', null, null, true, "Couldn't check the bridge — Retry", ['Retry']],
    ['first time, nothing installed', status({ running: false }), missing, false, 'Set up DaVinci Resolve…',
      ['Set up DaVinci Resolve…']],
    ['installed, not running', status({ running: false }), installed, false,
      'Not connected Install the Tessaloom bridge into Resolve. 2 In Resolve, run Workspace → Scripts → Tessaloom.', []],
    ['connected with a timeline', status(), installed, false, 'Connected Race day / Main edit · 25 fps · 1920×1080 · 1 video track', []],
    ['connected, three tracks, unnamed project', status({ project: null, timeline: null, videoTracks: 3 }), installed, false,
      'Connected project · 25 fps · 1920×1080 · 3 video tracks', []],
    ['connected without a timeline', status({ timeline: null, fps: null, width: null, height: null }), installed, false,
      'Bridge running No timeline open — open one in Resolve.', []],
    ['an older script installed', status({ version: '4' }), { ...installed, upToDate: false }, false,
      'Connected Race day / Main edit · 25 fps · 1920×1080 · 1 video track Update bridge', ['Update bridge']],
    ['updated but the old bridge still runs', status({ version: '4' }), installed, false,
      'Connected Race day / Main edit · 25 fps · 1920×1080 · 1 video track Bridge updated — run Workspace → Scripts → Tessaloom again in Resolve.',
      []],
  ] as const)('desktop: %s', (_n, s, i, failed, text, labels) => {
    const host = render(<ResolveConnection ctl={view(s, i, failed)} setupOpened={false} openSetup={() => undefined} />);
    expect(shown(host)).toBe(text);
    expect(buttons(host)).toEqual(labels);
  });

  it('opens the setup steps from the first-time link, and never shows the link again once a bridge ran', () => {
    const open = vi.fn();
    const host = render(<ResolveConnection ctl={view(status({ running: false }), missing)} setupOpened={false} openSetup={open} />);
    act(() => host.querySelector('button')!.click());
    expect(open).toHaveBeenCalled();
    act(() => root!.render(<ResolveConnection ctl={view(status({ running: false }), missing)} setupOpened openSetup={open} />));
    expect(shown(host)).toBe('Not connected 1 Install the Tessaloom bridge into Resolve. Install bridge 2 In Resolve, run Workspace → Scripts → Tessaloom.');
    markSeenRunning();
    act(() => root!.render(<ResolveConnection ctl={view(status({ running: false }), missing)} setupOpened={false} openSetup={open} />));
    expect(buttons(host)).toEqual(['Install bridge']);
  });

  it.each([
    ['no folder yet', status({ running: false }), missing, false, ['Choose shared folder…'], false],
    ['folder access lost', status({ running: false }), installed, true, ['Reconnect / update folder…'], true],
  ] as const)('browser: %s', (_n, s, i, failed, labels, warned) => {
    env.desktop = false;
    const host = render(<ResolveConnection ctl={view(s, i, failed)} setupOpened={false} openSetup={() => undefined} />);
    expect(shown(host)).toContain('Connect a shared folder');
    expect(host.querySelector('code')?.textContent).toBe('dofile([[FULL PATH/Tessaloom-Browser.lua]])');
    expect(buttons(host)).toEqual(labels);
    expect(shown(host).includes('Folder access expired or was denied. Reconnect the same folder to grant access again.')).toBe(warned);
  });

  it('browser: a stale bridge asks to run the saved script again', () => {
    env.desktop = false;
    const host = render(<ResolveConnection ctl={view(status({ version: '4' }), installed)} setupOpened={false} openSetup={() => undefined} />);
    expect(shown(host)).toContain('Bridge updated — run the saved Tessaloom-Browser.lua from the Resolve Console again.');
  });
});

describe('ResolveOptions render note', () => {
  const note = (over: Partial<Parameters<typeof renderNote>[0]>) => renderNote({
    layerFormat: 'ProRes 4444', tlDims: null, hasTimeline: true, status: status(), render: { width: 1920, height: 1080, fps: 25 }, ...over,
  });
  it.each([
    ['matching a square project', { tlDims: { width: 1080, height: 1080, fps: 25 }, render: { width: 1080, height: 1080, fps: 25 } },
      'Rendered as ProRes 4444 at 1080×1080 · 25 fps (your timeline), added above your existing tracks — nothing is overwritten.',
      ' Aspect differs from the timeline — the overlay is fitted and centred, not stretched.'],
    ['not matching, other rate', { layerFormat: 'MP4 green screen', render: { width: 1920, height: 1080, fps: 30 } },
      'Rendered as MP4 green screen, added above your existing tracks — nothing is overwritten.',
      ' Frame rate differs from the timeline (25 fps) — motion will be retimed.'],
    ['no timeline', { hasTimeline: false, render: { width: 1000, height: 1000, fps: 30 } },
      'Rendered as ProRes 4444, added above your existing tracks — nothing is overwritten.', ''],
    ['29.97 against 29.97', { status: status({ fps: 29.97 }), render: { width: 1920, height: 1080, fps: 29.97 } },
      'Rendered as ProRes 4444, added above your existing tracks — nothing is overwritten.', ''],
  ] as const)('%s', (_n, over, text, warning) => {
    expect(note(over)).toEqual({ text, warning });
  });
});

describe('useResolvePanel', () => {
  let ctl: ResolvePanel | null = null;
  function Probe({ enabled }: { enabled: boolean }) {
    ctl = useResolvePanel({ enabled, inSec: 0, outSec: 10, output: { width: 1920, height: 1080, fps: 30 } });
    return null;
  }
  const flush = () => act(async () => { await Promise.resolve(); await Promise.resolve(); });

  beforeEach(() => {
    env.desktop = true;
    bridge.status.mockReset().mockResolvedValue(status());
    bridge.install.mockReset().mockResolvedValue(installed);
    bridge.installBridge.mockReset();
  });

  it('checks at once and every 2 s while shown, and stops when hidden', async () => {
    vi.useFakeTimers();
    render(<Probe enabled />);
    await flush();
    expect(ctl!.connected).toBe(true);
    expect(ctl!.render).toEqual({ width: 1920, height: 1080, fps: 25 });
    await act(async () => { await vi.advanceTimersByTimeAsync(RESOLVE_POLL_MS * 2); });
    expect(bridge.status).toHaveBeenCalledTimes(3);
    act(() => root!.render(<Probe enabled={false} />));
    await act(async () => { await vi.advanceTimersByTimeAsync(RESOLVE_POLL_MS * 3); });
    expect(bridge.status).toHaveBeenCalledTimes(3);
  });

  it('a failed check clears the status; retry checks again; the render follows the panel without a timeline', async () => {
    bridge.status.mockRejectedValueOnce('boom');
    render(<Probe enabled />);
    await flush();
    expect([ctl!.checkFailed, ctl!.status, ctl!.checking]).toEqual([true, null, false]);
    expect(ctl!.render).toEqual({ width: 1920, height: 1080, fps: 30 });
    expect(ctl!.blockers.map((b) => b.text)).toEqual(['Start the bridge in Resolve']);
    act(() => ctl!.retry());
    await flush();
    expect([ctl!.checkFailed, ctl!.hasTimeline, ctl!.blockers]).toEqual([false, true, []]);
  });

  it('an install failure reaches the send store; a browser install points the layers at the shared folder', async () => {
    const { useResolveSend } = await import('./resolveSendStore');
    const { useAppStore } = await import('../../app/store');
    render(<Probe enabled />);
    await flush();
    bridge.installBridge.mockRejectedValueOnce('HOME is not set');
    await act(() => ctl!.installBridge());
    expect(useResolveSend.getState().error).toEqual({ prefix: 'DaVinci Resolve', raw: 'HOME is not set' });
    env.desktop = false;
    act(() => root!.render(<Probe enabled />));
    bridge.installBridge.mockResolvedValueOnce('/directory/Shared/Tessaloom-Browser.lua');
    await act(() => ctl!.installBridge());
    expect(useResolveSend.getState().error).toBeNull();
    expect(useAppStore.getState().exportSettings.outputDir).toBe('/directory/Shared');
  });
});
