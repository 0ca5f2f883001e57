// What the stage lays over the frame besides selection: the grid with the
// action- and title-safe rectangles, the portrait safe zones, and one
// invisible focusable button per gauge for keyboards and screen readers.
import { useAppStore } from '../../app/store';
import { isVertical916, SOCIAL_SAFE_ZONE } from '../project/projectSettings';
import { GRID_DIVISIONS } from './geometry/snapping';
import { layoutBox } from './geometry/box';
import { pct, rotationStyle } from './rotationStyle';

export function GridOverlay() {
  const lines = Array.from({ length: GRID_DIVISIONS - 1 }, (_, i) => i + 1);
  return (
    <div className="stage-grid" aria-hidden="true">
      {lines.map((k) => (
        <div key={`v${k}`} className={`stage-grid-line is-v${k % 4 === 0 ? ' is-major' : ''}`} style={{ left: pct(k / GRID_DIVISIONS) }} />
      ))}
      {lines.map((k) => (
        <div key={`h${k}`} className={`stage-grid-line is-h${k % 4 === 0 ? ' is-major' : ''}`} style={{ top: pct(k / GRID_DIVISIONS) }} />
      ))}
      <div className="stage-safe-rect" style={{ inset: '5%' }}><span>Action safe</span></div>
      <div className="stage-safe-rect" style={{ inset: '10%' }}><span>Title safe</span></div>
    </div>
  );
}

export function SafeZones() {
  const show = useAppStore((s) => s.showSafeZones && isVertical916(s.project.resolution.width, s.project.resolution.height));
  if (!show) return null;
  const { top, bottom, right } = SOCIAL_SAFE_ZONE;
  return (
    <div className="stage-safe-zones" aria-hidden="true" data-safe-zones="">
      <div className="stage-safe-band" style={{ left: 0, right: 0, top: 0, height: pct(top) }} />
      <div className="stage-safe-band" style={{ left: 0, right: 0, bottom: 0, height: pct(bottom) }} />
      <div className="stage-safe-band" style={{ right: 0, width: pct(right), top: pct(top), bottom: pct(bottom) }} />
    </div>
  );
}

export function PickButtons() {
  const gauges = useAppStore((s) => s.gauges);
  const selected = useAppStore((s) => s.selectedIds);
  const gaugeLabel = (title: string, kind: string, visible: boolean) => `${title || kind}${visible ? '' : ' (hidden)'}`;
  return (
    <div className="stage-picks">
      {gauges.map((g) => (
        <button key={g.id} type="button" className="stage-pick" data-pick={g.id} aria-pressed={selected.includes(g.id)}
          aria-label={gaugeLabel(g.title, g.kind, g.visible)} style={rotationStyle(g, layoutBox(g))}
          onClick={(e) => useAppStore.getState().select(g.id, e.shiftKey || e.ctrlKey || e.metaKey)} />
      ))}
    </div>
  );
}
