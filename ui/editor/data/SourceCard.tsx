import { ChevronDown, ChevronRight, MoreHorizontal, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { parseTelemetry } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { type Source, useAppStore } from '../../app/store';
import { gateAtTime } from '../../telemetry/laps';
import type { Span } from '../../telemetry/sync';
import { selectSourceFlash } from '../importing/importState';
import { relinkSource, retrySource } from '../importing/useImport';
import { SourceSyncControls } from './SourceSyncControls';
import { SyncSuggestions } from './SyncSuggestions';
import { dataStartsText, fieldChips, lapsText, offersStartFinish, sourceName, sourceSummary } from './dataTexts';

function CardMenu({ name, id }: { name: string; id: string }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const importing = useAppStore((s) => s.importing);
  useEffect(() => {
    if (!open) return;
    const onPress = (e: PointerEvent) => !root.current?.contains(e.target as Node) && setOpen(false);
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && setOpen(false);
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [open]);
  return (
    <div className="card-menu" ref={root}>
      <button type="button" className="tl-icon-btn" aria-label={`Actions for ${name}`} title="More actions" aria-haspopup="menu"
        aria-expanded={open} onClick={() => setOpen(!open)}>
        <MoreHorizontal size={14} aria-hidden="true" />
      </button>
      {open ? (
        <div className="menu menu-down" role="menu">
          <button type="button" role="menuitem" className="menu-item" disabled={importing}
            onClick={() => { setOpen(false); void relinkSource(id); }}>Locate…</button>
          <button type="button" role="menuitem" className="menu-item" aria-label={`Remove ${name}`}
            onClick={() => { setOpen(false); useAppStore.getState().removeSource(id); }}>
            <Trash2 size={12} aria-hidden="true" /> Remove
          </button>
        </div>
      ) : null}
    </div>
  );
}

function StartFinish({ source }: { source: Source }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const laps = lapsText(source.track);
  const gateable = offersStartFinish(source);
  if (laps === null) return null;
  const apply = async (auto: boolean) => {
    const s = useAppStore.getState();
    setError(null);
    let gate = null;
    if (!auto) {
      gate = gateAtTime(source.track, (s.currentTime - source.offsetSec) / source.stretch);
      if (!gate) {
        setError('No GPS fix or movement at the playhead — scrub to a point where you\'re moving on track.');
        return;
      }
    }
    setBusy(true);
    const generation = s.projectGen;
    try {
      const track = await parseTelemetry(source.filePath, gate);
      if (useAppStore.getState().projectGen !== generation) return;
      useAppStore.getState().updateSource(source.id, { track, gate: gate ?? undefined });
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="laps">
      <span>{laps}</span>
      {gateable ? (
        <div className="button-row">
          <button type="button" className="tl-btn" disabled={busy} title="Time laps against a start/finish line across the track at the playhead"
            onClick={() => void apply(false)}>Set start/finish here</button>
          {source.gate ? (
            <button type="button" className="tl-btn" disabled={busy} title="Forget the placed line and use the file's own / auto-detected one"
              onClick={() => void apply(true)}>Auto</button>
          ) : null}
        </div>
      ) : null}
      {error ? <p className="note is-warn" role="alert">{error}</p> : null}
    </div>
  );
}

export function SourceCard({ source, index, span }: { source: Source; index: number; span: Span | null }) {
  const flash = useAppStore((s) => selectSourceFlash(s));
  const sources = useAppStore((s) => s.sources);
  const gauges = useAppStore((s) => s.gauges);
  const imperial = useAppStore((s) => s.project.unitSystem === 'imperial');
  const videoPath = useAppStore((s) => s.project.videoPath);
  const [syncOpen, setSyncOpen] = useState(true);
  const card = useRef<HTMLDivElement>(null);
  const flashed = flash?.id === source.id;
  useEffect(() => {
    if (flashed) card.current?.scrollIntoView?.({ block: 'nearest' });
  }, [flashed]);
  const name = sourceName(source);
  const strava = source.filePath.startsWith('strava:');
  const t = source.track;
  const totals = Object.keys(t.totals ?? {}).filter((k) => (k === 'calories' || k === 'steps') && !t.availableFields.includes(k));
  return (
    <div ref={card} className={`source-card${flashed ? ' is-flashed' : ''}`}>
      <div className="card-head">
        <span className="lane-badge">T{index + 1}</span>
        <span className="card-name" title={source.filePath}>{name}</span>
        {flashed && flash.note ? <span className="flash-note">{flash.note}</span> : null}
        <CardMenu name={name} id={source.id} />
      </div>
      {source.missing ? (
        <div className="missing">
          {strava ? (
            <><span>Strava activity didn't load</span><button type="button" className="tl-btn" onClick={() => void retrySource(source.id)}>Retry</button></>
          ) : (
            <><span>File not found</span><button type="button" className="tl-btn" onClick={() => void relinkSource(source.id)}>Locate…</button></>
          )}
        </div>
      ) : (
        <>
          <p className="summary" title={t.source === 'gpx' && typeof t.startUnix !== 'number' ? 'This GPX has no <time> on its points; each point is taken as one second' : undefined}>
            {sourceSummary(source, { imperial, sources, gauges })}
          </p>
          <div className="chips">{fieldChips(t.availableFields).map((c) => <span key={c} className="chip">{c}</span>)}</div>
          {totals.length ? (
            <p className="note">Workout totals only: {totals.join(' and ')}. Select a widget to choose a static total or a linear estimate.</p>
          ) : null}
          <StartFinish source={source} />
          {!videoPath && (source.offsetSec !== 0 || source.stretch !== 1) ? (
            <div className="button-row">
              <span className="note">{dataStartsText(source.offsetSec, source.stretch)}</span>
              <button type="button" className="tl-btn" title="Reset offset and scale"
                onClick={() => useAppStore.getState().updateSource(source.id, { offsetSec: 0, stretch: 1 }, `sync:${source.id}`)}>Reset sync</button>
            </div>
          ) : null}
          {videoPath ? (
            <div className="sync-block">
              <button type="button" className="tl-advanced-toggle" aria-expanded={syncOpen} onClick={() => setSyncOpen(!syncOpen)}>
                {syncOpen ? <ChevronDown size={12} aria-hidden="true" /> : <ChevronRight size={12} aria-hidden="true" />} Sync to video
              </button>
              {syncOpen ? (
                <>
                  <SourceSyncControls source={source} index={index} />
                  <SyncSuggestions source={source} span={span} isOwn={source.filePath === videoPath} />
                </>
              ) : null}
            </div>
          ) : null}
        </>
      )}
    </div>
  );
}
