// The Resolve section of the export panel: the connection, how the layers are
// split and placed, and what they are rendered as.
import { Crosshair, Layers, Square, SkipBack } from 'lucide-react';
import { useState } from 'react';
import { Toggle } from '../../app/controls';
import { OptionList } from './OptionList';
import { ResolveConnection } from './ResolveConnection';
import type { ResolvePanel } from './useResolvePanel';
import './resolve.css';

export function renderNote(ctl: Pick<ResolvePanel, 'layerFormat' | 'tlDims' | 'hasTimeline' | 'status' | 'render'>): {
  text: string; warning: string;
} {
  const { tlDims, status, render } = ctl;
  const at = tlDims ? ` at ${tlDims.width}×${tlDims.height} · ${tlDims.fps} fps (your timeline)` : '';
  const text = `Rendered as ${ctl.layerFormat}${at}, added above your existing tracks — nothing is overwritten.`;
  let warning = '';
  if (ctl.hasTimeline && status?.width && status.height) {
    if (render.width * status.height !== render.height * status.width) {
      warning += ' Aspect differs from the timeline — the overlay is fitted and centred, not stretched.';
    }
    if (!tlDims && status.fps != null && Math.abs(render.fps - status.fps) > 0.01) {
      warning += ` Frame rate differs from the timeline (${status.fps} fps) — motion will be retimed.`;
    }
  }
  return { text, warning };
}

const Row = ({ label, children }: { label: string; children: React.ReactNode }) => (
  <div className="export-row"><span className="export-row-label">{label}</span><div className="export-row-body">{children}</div></div>
);

export function ResolveOptions({ ctl, disabled }: { ctl: ResolvePanel; disabled?: boolean }) {
  const [setupOpened, setSetupOpened] = useState(false);
  const note = renderNote(ctl);
  return (
    <div className="resolve-section">
      <Row label="DaVinci Resolve">
        <ResolveConnection ctl={ctl} setupOpened={setupOpened} openSetup={() => setSetupOpened(true)} />
      </Row>
      <Row label="Layers">
        <OptionList label="Layers" value={ctl.mode} onChange={ctl.setMode} disabled={disabled} options={[
          { value: 'separate', label: 'Per gauge', icon: Layers, hint: 'Each gauge on its own track, cropped to its box.' },
          { value: 'single', label: 'One overlay', icon: Square, hint: 'Whole overlay as a single full-frame track.' },
        ]} />
      </Row>
      <Row label="Position">
        <OptionList label="Position" value={ctl.position} onChange={ctl.setPosition} disabled={disabled} options={[
          { value: 'start', label: 'Timeline start', icon: SkipBack, hint: 'Place from frame one of the timeline.' },
          { value: 'playhead', label: 'Playhead', icon: Crosshair, hint: 'Place where the playhead sits now.' },
        ]} />
      </Row>
      <Row label="Match timeline">
        <label className="export-inline">
          <Toggle value={ctl.matchTimeline} onChange={ctl.setMatchTimeline} label="Match timeline size & frame rate" disabled={disabled} />
          <span>Match timeline size &amp; frame rate</span>
        </label>
      </Row>
      <p className="resolve-render-note">
        {note.text}
        {note.warning ? <span className="resolve-warning">{note.warning}</span> : null}
      </p>
    </div>
  );
}
