export { ResolveOptions } from './ResolveOptions';
export { useResolvePanel, type ResolvePanel } from './useResolvePanel';
export { clearResolveOutcome, useResolveSend } from './resolveSendStore';
