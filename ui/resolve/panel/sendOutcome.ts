// What a finished send tells the user.
import type { ResolveLayersResult } from '../index';
import type { ResolveSendState } from './resolveSendStore';

export type LayeredRunSummary = Omit<ResolveLayersResult, 'layers'>;

export type SendOutcome = Pick<ResolveSendState, 'done' | 'error'>;

export function sendOutcome(r: LayeredRunSummary, aborted: boolean): SendOutcome {
  if (r.cancelled || aborted) {
    return { done: r.sentCount > 0 ? `Cancelled after placing ${r.sentCount} layer(s).` : null, error: null };
  }
  if (r.totalLayers === 0) return { done: null, error: { prefix: 'DaVinci Resolve', raw: 'No visible gauges to send.' } };
  if (r.sendError !== undefined) {
    const prefix = r.sentCount > 0
      ? `Placed ${r.sentCount} of ${r.totalLayers} layer(s), then Resolve stopped. Restart the bridge and resend to finish`
      : 'DaVinci Resolve';
    return { done: null, error: { prefix, raw: r.sendError } };
  }
  const onTimeline = r.sentCount + r.alreadySent;
  const text = r.alreadySent > 0
    ? `Resumed — ${onTimeline} layer(s) on your timeline (${r.sentCount} new this time).`
    : `Added ${onTimeline} overlay layer(s) to your timeline.`;
  return { done: r.warning ? `${text} ${r.warning}.` : text, error: null };
}
