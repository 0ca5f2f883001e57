// The page's one way to the bridge: the native commands on the desktop, the
// shared-folder bridge in the browser editor.
import { invokeCommand } from '../app/commands';
import { isDesktop } from '../app/platform';
import type { BridgeInstallState, BridgeJobResult, Layer, ResolveMode, ResolvePosition, ResolveStatus } from './types';

type BrowserBridge = typeof import('./browser');
let browserBridge: Promise<BrowserBridge> | null = null;
const browser = (): Promise<BrowserBridge> => (browserBridge ??= import('./browser'));

export async function resolveStatus(): Promise<ResolveStatus> {
  if (isDesktop()) return invokeCommand<ResolveStatus>('resolve_status');
  return (await browser()).browserResolveStatus();
}

export async function resolveInstallState(): Promise<BridgeInstallState> {
  if (isDesktop()) return invokeCommand<BridgeInstallState>('resolve_install_state');
  return (await browser()).browserBridgeState();
}

export async function resolveInstallBridge(): Promise<string> {
  if (isDesktop()) return invokeCommand<string>('resolve_install_bridge');
  return (await browser()).browserInstallBridge();
}

export async function resolvePrepareLayersDir(outputDir: string): Promise<string> {
  if (isDesktop()) return invokeCommand<string>('resolve_prepare_layers_dir', { outputDir });
  return (await browser()).browserPrepareLayersDir();
}

export async function resolveSendJob(
  layers: readonly Layer[], mode: ResolveMode, position: ResolvePosition, exportWidth: number, exportHeight: number,
  sendId: string, recordFrame?: number | null, signal?: AbortSignal,
): Promise<BridgeJobResult> {
  if (isDesktop()) {
    return invokeCommand<BridgeJobResult>('resolve_send_job', {
      layers, mode, position, exportWidth, exportHeight, sendId, recordFrame: recordFrame ?? null,
    });
  }
  return (await browser()).browserSendJob(layers, mode, position, exportWidth, exportHeight, sendId, recordFrame, signal);
}
