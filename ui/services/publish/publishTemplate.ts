// The overlay profile file a gallery listing carries: the visible gauges of
// the open project with its frame.
import type { Frame, Gauge } from '../../app/store/projectModel';
import { withoutId } from '../../gauges/files/presetFile';
import type { PublishActivity } from './publishRequest';

export const TEMPLATE_LIMIT_BYTES = 524_288;
export const TEMPLATE_TOO_LARGE = 'Template too large — remove custom image icons';

export interface TemplateInput {
  name: string;
  description: string;
  activity: PublishActivity;
  gauges: readonly Gauge[];
  frame: Frame;
}

export const visibleGauges = (gauges: readonly Gauge[]) => gauges.filter((g) => g.visible !== false);

export function publishTemplate(input: TemplateInput): { ok: true; template: object } | { ok: false; error: string } {
  const template = {
    schemaVersion: 1,
    kind: 'overlayProfile',
    meta: {
      name: input.name,
      ...(input.description ? { description: input.description } : {}),
      activity: input.activity,
    },
    gauges: visibleGauges(input.gauges).map(withoutId),
    frame: input.frame,
  };
  const bytes = new TextEncoder().encode(JSON.stringify(template)).length;
  return bytes > TEMPLATE_LIMIT_BYTES ? { ok: false, error: TEMPLATE_TOO_LARGE } : { ok: true, template };
}
