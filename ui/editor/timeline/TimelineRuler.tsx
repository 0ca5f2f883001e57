import { memo, type PointerEvent } from 'react';
import { formatTickLabel, tickStep, timelineTicks } from './timeScale';

interface Props {
  pps: number;
  fromPx: number;
  toPx: number;
  extent: number;
  width: number;
  height: number;
  onScrub(e: PointerEvent<HTMLDivElement>): void;
}

export const TimelineRuler = memo(function TimelineRuler({ pps, fromPx, toPx, extent, width, height, onScrub }: Props) {
  const step = tickStep(pps);
  const ticks = timelineTicks(fromPx / pps, toPx / pps, extent, pps);
  return (
    <div className="tl-ruler" style={{ width, height }} onPointerDown={onScrub} data-ruler="">
      {ticks.map((tick) => (
        <div key={tick.t} className={`tl-tick${tick.major ? ' is-major' : ''}`} style={{ left: tick.t * pps }}>
          {tick.major ? <span className="tl-tick-label num">{formatTickLabel(tick.t, step)}</span> : null}
        </div>
      ))}
    </div>
  );
});
