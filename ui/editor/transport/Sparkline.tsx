import { memo } from 'react';
import type { Track } from '../../telemetry/track';
import { sparklinePoints } from './timeMath';

export const Sparkline = memo(function Sparkline({ track }: { track: Track }) {
  const points = sparklinePoints(track.samples as unknown as Record<string, unknown>[], track.duration);
  if (!points) return null;
  return (
    <svg className="sparkline" viewBox="0 0 100 100" preserveAspectRatio="none" aria-hidden="true">
      <polyline points={points} fill="none" stroke="currentColor" strokeWidth={1.2} vectorEffect="non-scaling-stroke" opacity={0.6} />
    </svg>
  );
});
