// The Resolve send controller: keeps the bridge's state fresh while the panel
// shows the Resolve destination, and works out what a send renders and where.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../../app/commandTypes';
import { isDesktop } from '../../app/platform';
import { useAppStore } from '../../app/store';
import type { ExportSettings } from '../../app/store/exportPrefs';
import { resolveInstallBridge, resolveInstallState, resolveStatus, type BridgeInstallState, type ResolveStatus } from '../index';
import { connectionState, resolveBlockers, type ConnectionState, type ResolveBlocker } from './connectionState';
import { markSeenRunning, useResolveSend, type ResolveSendError } from './resolveSendStore';
import { runResolveSend } from './runResolveSend';
import { tlDims as timelineDims, type RenderSize } from './timelineFit';

export const RESOLVE_POLL_MS = 2000;

export interface ResolvePanelInput {
  enabled: boolean;
  inSec: number;
  outSec: number;
  output: RenderSize;
}

export interface ResolvePanel extends ConnectionState {
  status: ResolveStatus | null;
  install: BridgeInstallState | null;
  checkFailed: boolean;
  tlDims: RenderSize | null;
  render: RenderSize;
  layerFormat: string;
  mode: ExportSettings['resolveMode'];
  position: ExportSettings['resolvePosition'];
  matchTimeline: boolean;
  setMode(mode: ExportSettings['resolveMode']): void;
  setPosition(position: ExportSettings['resolvePosition']): void;
  setMatchTimeline(on: boolean): void;
  busy: boolean;
  done: string | null;
  error: ResolveSendError | null;
  clearDone(): void;
  clearError(): void;
  blockers: ResolveBlocker[];
  send(): Promise<void>;
  installBridge(): Promise<void>;
  retry(): void;
}

export function useResolvePanel({ enabled, inSec, outSec, output }: ResolvePanelInput): ResolvePanel {
  const settings = useAppStore((s) => s.exportSettings);
  const resolution = useAppStore((s) => s.project.resolution);
  const exportActive = useAppStore((s) => s.exporting.active);
  const { busy, done, error } = useResolveSend();
  const [status, setStatus] = useState<ResolveStatus | null>(null);
  const [install, setInstall] = useState<BridgeInstallState | null>(null);
  const [checkFailed, setCheckFailed] = useState(false);
  const alive = useRef(true);
  const inFlight = useRef(false);
  const again = useRef(false);

  // One check at a time; a check asked for meanwhile runs right after it.
  const refresh = useCallback(async (): Promise<void> => {
    if (inFlight.current) {
      again.current = true;
      return;
    }
    inFlight.current = true;
    try {
      const [s, i] = await Promise.all([resolveStatus(), resolveInstallState()]);
      if (!alive.current) return;
      setStatus(s);
      setInstall(i);
      setCheckFailed(false);
      if (s.running) markSeenRunning();
    } catch {
      if (!alive.current) return;
      setStatus(null);
      setCheckFailed(true);
    } finally {
      inFlight.current = false;
    }
    if (again.current && alive.current) {
      again.current = false;
      await refresh();
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    return () => { alive.current = false; };
  }, []);

  useEffect(() => {
    if (!enabled) return;
    void refresh();
    const timer = setInterval(() => void refresh(), RESOLVE_POLL_MS);
    return () => clearInterval(timer);
  }, [enabled, refresh]);

  const browser = !isDesktop();
  const conn = connectionState({ status, install, checkFailed, busy });
  const matchTimeline = settings.resolveMatch;
  const tlDims = matchTimeline && conn.hasTimeline ? timelineDims(status, resolution) : null;
  const render = tlDims ?? output;
  const set = (patch: Partial<ExportSettings>) => useAppStore.getState().setExportSettings(patch);

  return {
    ...conn,
    status, install, checkFailed, tlDims, render,
    layerFormat: settings.format === 'mp4' ? 'MP4 green screen' : 'ProRes 4444',
    mode: settings.resolveMode,
    position: settings.resolvePosition,
    matchTimeline,
    setMode: (resolveMode) => set({ resolveMode }),
    setPosition: (resolvePosition) => set({ resolvePosition }),
    setMatchTimeline: (resolveMatch) => set({ resolveMatch }),
    busy, done, error,
    clearDone: () => useResolveSend.setState({ done: null }),
    clearError: () => useResolveSend.setState({ error: null }),
    blockers: resolveBlockers(conn, { browser, exportActive, busy }),
    send: () => runResolveSend({ status, render, settings: useAppStore.getState().exportSettings, inSec, outSec }),
    installBridge: async () => {
      useResolveSend.setState({ error: null });
      try {
        const path = await resolveInstallBridge();
        if (browser && path) set({ outputDir: path.slice(0, path.lastIndexOf('/')) });
      } catch (err) {
        useResolveSend.setState({ error: { prefix: 'DaVinci Resolve', raw: errorText(err) } });
        return;
      }
      await refresh();
    },
    retry: () => {
      setCheckFailed(false);
      setStatus(null);
      setInstall(null);
      void refresh();
    },
  };
}
