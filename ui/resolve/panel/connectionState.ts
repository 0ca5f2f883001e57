// What the status and install answers mean for the panel.
import type { BridgeInstallState, ResolveStatus } from '../index';

export interface ConnectionInput {
  status: ResolveStatus | null;
  install: BridgeInstallState | null;
  checkFailed: boolean;
  busy: boolean;
}

export interface ConnectionState {
  checking: boolean;
  connected: boolean;
  hasTimeline: boolean;
  needsBridge: boolean;
  staleBridge: boolean;
}

export function connectionState({ status, install, checkFailed, busy }: ConnectionInput): ConnectionState {
  const connected = !!status?.running || busy;
  const upToDate = !!install?.installed && !!install.upToDate;
  return {
    checking: !status && !install && !checkFailed,
    connected,
    hasTimeline: connected && status?.fps != null && status.width != null,
    needsBridge: !!install && !upToDate,
    // Updated the script but still running the old one.
    staleBridge: connected && !!install?.upToDate && !!status?.version && !!install.version && status.version !== install.version,
  };
}

export interface ResolveBlocker {
  text: string;
}

export function resolveBlockers(
  c: ConnectionState,
  { browser, exportActive, busy }: { browser: boolean; exportActive: boolean; busy: boolean },
): ResolveBlocker[] {
  const out: ResolveBlocker[] = [];
  if (browser && (c.needsBridge || c.staleBridge)) out.push({ text: 'Update and run the shared-folder bridge' });
  if (!c.connected) out.push({ text: 'Start the bridge in Resolve' });
  else if (!c.hasTimeline) out.push({ text: 'Open a timeline in Resolve' });
  if (exportActive && !busy) out.push({ text: 'An export is already running' });
  return out;
}
