// Resolve for the rest of the interface: the bridge script, the five calls
// that reach the bridge on either platform, and the layered send.
export {
  BRIDGE_VERSION, BROWSER_BRIDGE_FILE, BROWSER_BRIDGE_SCRIPT, RESOLVE_BRIDGE_SCRIPT, RESOLVE_FOLDER_KEY,
} from './bridgeScript';
export { resolveInstallBridge, resolveInstallState, resolvePrepareLayersDir, resolveSendJob, resolveStatus } from './resolveBridge';
export type { BridgeInstallState, BridgeJobResult, Layer, ResolveMode, ResolvePosition, ResolveStatus } from './types';
export { exportResolveLayers } from './layers/exportResolveLayers';
export type { ResolveLayersOptions, ResolveLayersResult } from './layers/layerTypes';
