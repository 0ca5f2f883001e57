// The strip along the bottom: play and step, the time, the scrubber with
// the export range, and the View menu; the sync lanes above it.
import { ChevronFirst, ChevronLast, Pause, Play, StepBack, StepForward } from 'lucide-react';
import type { ReactNode } from 'react';
import { ALT_KEY } from '../../app/controls';
import { useAppStore } from '../../app/store';
import { formatTimecode } from '../../telemetry/format';
import { Scrubber } from './Scrubber';
import { SyncLanes } from './SyncLanes';
import { TimeDisplay } from './TimeDisplay';
import { ViewMenu } from './ViewMenu';
import { setInPoint, setOutPoint, stepFrame } from './playbackActions';
import { syncWindow } from './timeMath';
import { useSyncLanes } from './useSyncLanes';

function TransportButton({ label, keys, disabled, onClick, children }: {
  label: string; keys?: string; disabled?: boolean; onClick: (shift: boolean) => void; children: ReactNode;
}) {
  return (
    <button type="button" className="tl-icon-btn" aria-label={label} title={keys ? `${label} (${keys})` : label}
      disabled={disabled} onClick={(e) => onClick(e.shiftKey)}>
      {children}
    </button>
  );
}

export function Transport() {
  const playing = useAppStore((s) => s.playing);
  const duration = useAppStore((s) => s.duration);
  const sources = useAppStore((s) => s.sources);
  const fps = useAppStore((s) => s.project.fps);
  const inPoint = useAppStore((s) => s.project.inPoint);
  const outPoint = useAppStore((s) => s.project.outPoint);
  const lanes = useSyncLanes();
  const win = syncWindow(duration, sources, lanes.shown);
  const none = !(duration > 0);
  const s = () => useAppStore.getState();
  return (
    <div className="transport-area">
      {lanes.shown ? <SyncLanes win={win} /> : null}
      <div className="transport" role="toolbar" aria-label="Transport">
        <div className="transport-controls">
          <TransportButton label="Jump to start" disabled={none} onClick={() => { s().setPlaying(false); s().setCurrentTime(0); }}>
            <ChevronFirst size={16} aria-hidden="true" />
          </TransportButton>
          <TransportButton label="Step back one frame" keys=", · Shift = 1 s" disabled={none} onClick={(shift) => stepFrame(-1, shift)}>
            <StepBack size={16} aria-hidden="true" />
          </TransportButton>
          <button type="button" className="tl-icon-btn transport-play" aria-label={playing ? 'Pause' : 'Play'}
            title={`${playing ? 'Pause' : 'Play'} (Space)`} disabled={none} onClick={() => s().togglePlay()}>
            {playing ? <Pause size={18} aria-hidden="true" /> : <Play size={18} aria-hidden="true" />}
          </button>
          <TransportButton label="Step forward one frame" keys=". · Shift = 1 s" disabled={none} onClick={(shift) => stepFrame(1, shift)}>
            <StepForward size={16} aria-hidden="true" />
          </TransportButton>
          <TransportButton label="Jump to end" disabled={none} onClick={() => { s().setPlaying(false); s().setCurrentTime(s().duration); }}>
            <ChevronLast size={16} aria-hidden="true" />
          </TransportButton>
          <TimeDisplay />
        </div>
        <div className="transport-middle">
          {none ? <span className="transport-empty">Import a video or activity to start</span> : <Scrubber window={win} />}
        </div>
        <div className="transport-right">
          <button type="button" className="tl-btn" aria-pressed={inPoint !== undefined}
            title={inPoint !== undefined ? `Export in: ${formatTimecode(inPoint, fps)} — ${ALT_KEY}-click to clear` : 'Set export in point'}
            onClick={(e) => setInPoint(e.altKey)}>In</button>
          <button type="button" className="tl-btn" aria-pressed={outPoint !== undefined}
            title={outPoint !== undefined ? `Export out: ${formatTimecode(outPoint, fps)} — ${ALT_KEY}-click to clear` : 'Set export out point'}
            onClick={(e) => setOutPoint(e.altKey)}>Out</button>
          <span className="sep" />
          <ViewMenu />
        </div>
      </div>
    </div>
  );
}
