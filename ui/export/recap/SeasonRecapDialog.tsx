// The season recap: load a season of activity files, pick the dates and the
// size, watch the preview loop, export a 25-second MP4.
import { X } from 'lucide-react';
import { type KeyboardEvent, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../../app/commandTypes';
import { saveDialog } from '../../app/dialogs';
import { onBackdropClick, refocusSoon, useFocusTrap } from '../../app/focus/focusTrap';
import { isWeb } from '../../app/platform';
import { useAppStore } from '../../app/store';
import { exportRecap } from './exportRecap';
import { RECAP_SIZES, type RecapSizeName } from './recapConstants';
import { recapCounts, recapHint } from './recapHint';
import type { RecapData } from './recapTypes';
import { dayStartUnix, recapLabel, seasonStats } from './seasonStats';
import { useRecapLibrary } from './useRecapLibrary';
import { PREVIEW_SCALE, useRecapPreview } from './useRecapPreview';
import './recap.css';

const YEAR = new Date().getFullYear();
const SIZE_ORDER: RecapSizeName[] = ['portrait', 'landscape'];
const INTRO =
  'Turn a season of rides and runs into a share-ready video: totals, a month-by-month chart, every route stacked, and your best days.';

function SizeChoice({ size, setSize, disabled }: { size: RecapSizeName; setSize: (s: RecapSizeName) => void; disabled: boolean }) {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const onKey = (e: KeyboardEvent) => {
    const step = e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : 0;
    if (!step || disabled) return;
    e.preventDefault();
    const next = SIZE_ORDER[(SIZE_ORDER.indexOf(size) + step + SIZE_ORDER.length) % SIZE_ORDER.length];
    setSize(next);
    buttons.current[SIZE_ORDER.indexOf(next)]?.focus();
  };
  return (
    <div className="recap-sizes" role="radiogroup" aria-label="Size" onKeyDown={onKey}>
      {SIZE_ORDER.map((name, i) => {
        const s = RECAP_SIZES[name];
        return (
          <button key={name} ref={(el) => { buttons.current[i] = el; }} type="button" role="radio" aria-checked={size === name}
            tabIndex={size === name ? 0 : -1} className={`tl-btn${size === name ? ' is-primary' : ''}`} disabled={disabled}
            onClick={() => setSize(name)}>
            {`${s.width}×${s.height} · ${s.label}`}
          </button>
        );
      })}
    </div>
  );
}

export function SeasonRecapDialog({ onClose }: { onClose: () => void }) {
  const { summaries, unreadable, busy, addFiles } = useRecapLibrary();
  const unitSystem = useAppStore((s) => s.project.unitSystem);
  const [start, setStart] = useState(`${YEAR}-01-01`);
  const [end, setEnd] = useState(`${YEAR}-12-31`);
  const [size, setSize] = useState<RecapSizeName>('portrait');
  const [progress, setProgress] = useState<number | null>(null);
  const [status, setStatus] = useState('');
  const cancel = useRef(false);
  const dialog = useRef<HTMLDivElement>(null);
  const preview = useRef<HTMLCanvasElement>(null);
  const action = useRef<HTMLButtonElement>(null);
  const exporting = progress !== null;
  const locked = busy !== null || exporting;
  const close = () => {
    if (!locked) onClose();
  };
  useFocusTrap(dialog, close);

  const from = dayStartUnix(start);
  const to = dayStartUnix(end, 1);
  const data: RecapData = useMemo(() => {
    const f = from ?? 0;
    const t = to ?? f + 86_400;
    return { stats: seasonStats(summaries.values(), f, t), unitSystem, label: recapLabel(f, t) };
  }, [summaries, from, to, unitSystem]);
  const { width: W, height: H } = RECAP_SIZES[size];
  useRecapPreview(preview, data, W, H);

  useEffect(() => {
    refocusSoon(action);
  }, [exporting]);

  const counts = recapCounts(summaries.values(), from, to);
  const hint = recapHint(counts.loaded, counts.outside, counts.undated, unreadable);
  const addLabel = busy ?? (summaries.size > 0 ? 'Add more activities…' : 'Choose activity files…');

  const runExport = async () => {
    const path = await saveDialog({ defaultPath: `season-recap-${data.label}.mp4`, filters: [{ name: 'Video', extensions: ['mp4'] }] });
    if (!path) return;
    setStatus('');
    setProgress(0);
    cancel.current = false;
    try {
      const result = await exportRecap(data, W, H, path, (done, total) => setProgress(total > 0 ? done / total : 0), () => cancel.current);
      if (!result.cancelled) setStatus(`Saved ${path}`);
      else setStatus(isWeb ? 'Cancelled — no output was saved.' : 'Cancelled — a shorter file was saved.');
    } catch (error) {
      setStatus(`Export failed: ${errorText(error)}`);
    } finally {
      setProgress(null);
    }
  };

  return (
    <div className="backdrop" onClick={onBackdropClick(close)}>
      <div ref={dialog} className="dialog recap-dialog" role="dialog" aria-modal="true" aria-label="Season recap">
        {locked ? null : (
          <button type="button" className="tl-icon-btn recap-close" aria-label="Close" onClick={close}>
            <X size={14} aria-hidden="true" />
          </button>
        )}
        <canvas ref={preview} className={`recap-preview is-${size}`} width={W * PREVIEW_SCALE} height={H * PREVIEW_SCALE}
          aria-label="Recap preview" role="img" />
        <div className="recap-side">
          <h2>Season recap</h2>
          <p className="recap-intro">{INTRO}</p>
          <button type="button" className="tl-btn" disabled={locked} onClick={() => void addFiles()}>{addLabel}</button>
          <p className="recap-hint">{hint}</p>
          <div className="recap-dates">
            <label>From
              <input type="date" value={start} max={end}
                onChange={(e) => { if (e.target.value && e.target.value <= end) setStart(e.target.value); }} />
            </label>
            <label>To
              <input type="date" value={end} min={start}
                onChange={(e) => { if (e.target.value && e.target.value >= start) setEnd(e.target.value); }} />
            </label>
          </div>
          <SizeChoice size={size} setSize={setSize} disabled={locked} />
          {exporting ? (
            <progress className="recap-progress" aria-label="Recap export progress" max={1} value={progress ?? 0} />
          ) : null}
          <p className="recap-status" role="status">{status}</p>
          {exporting ? (
            <button ref={action} type="button" className="tl-btn" onClick={() => { cancel.current = true; }}>Cancel</button>
          ) : (
            <button ref={action} type="button" className="tl-btn is-primary" disabled={busy !== null || data.stats.count === 0}
              onClick={() => void runExport()}>Export MP4</button>
          )}
        </div>
      </div>
    </div>
  );
}
