// The card at the bottom right: progress while an export runs, then its outcome.
import { useState } from 'react';
import { errorText } from '../../app/commandTypes';
import { isDesktop } from '../../app/platform';
import { pluginRevealItem } from '../../app/shellPlugins';
import { useAppStore } from '../../app/store';
import { clearResolveOutcome, useResolveSend } from '../../resolve/panel/resolveSendStore';
import { useExportEta } from './exportEta';
import { type ExportOutcome, useExportJobs } from './exportJobsStore';
import '../export.css';

const grouped = (n: number) => n.toLocaleString('en-US');

export function exportPercent(frame: number, total: number): number {
  return Math.min(100, Math.round((frame / Math.max(1, total)) * 100));
}

function OutcomeCard({ outcome }: { outcome: ExportOutcome }) {
  const { retry, dismiss: dismissJob } = useExportJobs();
  const dismiss = () => {
    dismissJob();
    clearResolveOutcome();
  };
  const show = (path: string) =>
    pluginRevealItem(path).catch((err) =>
      useExportJobs.setState({ result: { kind: 'error', prefix: "Couldn't show the file", raw: errorText(err) } }));
  let title: string;
  let body: string;
  if (outcome.kind === 'done') {
    title = outcome.path ? 'Export saved' : outcome.text.startsWith('Cancelled') ? 'Cancelled' : 'Sent to Resolve';
    body = outcome.text.replace(/^Saved /, '');
  } else if (outcome.kind === 'cancelled') {
    title = 'Export cancelled';
    body = outcome.text.replace(/^Cancelled — /, '');
  } else {
    title = outcome.prefix;
    body = outcome.raw;
  }
  return (
    <div className={`export-card is-${outcome.kind}`} role="status" aria-label={title}>
      <div className="export-card-title">{title}</div>
      <div className="export-card-text">{body}</div>
      <div className="export-card-actions">
        {outcome.kind === 'done' && outcome.path && isDesktop() ? (
          <button type="button" className="tl-btn" onClick={() => void show(outcome.path)}>Show in folder</button>
        ) : null}
        {outcome.kind === 'error' && retry && outcome.prefix === 'Export failed' ? (
          <button type="button" className="tl-btn is-primary" onClick={() => { dismiss(); retry(); }}>
            Retry with hardware encoding off
          </button>
        ) : null}
        <button type="button" className="tl-btn" onClick={dismiss}>Dismiss</button>
      </div>
    </div>
  );
}

function RunningCard() {
  const exporting = useAppStore((s) => s.exporting);
  const current = useExportJobs((s) => s.current);
  const [open, setOpen] = useState(false);
  const { active, frame, total, startedAt, cancel, diag } = exporting;
  const { elapsed, eta, fps } = useExportEta(active, frame, total, startedAt);
  const pct = exportPercent(frame, total);
  return (
    <div className="export-card is-running" role="status" aria-label="Export progress" title={diag}>
      <div className="export-card-title">{current?.name ?? 'Export'}</div>
      <div className="export-card-text">{`Exporting · ${pct}% · ${eta}`}</div>
      <button type="button" className="tl-btn export-card-toggle" onClick={() => setOpen(!open)}>{open ? 'Collapse' : 'Expand'}</button>
      {open ? (
        <div className="export-card-more">
          {current?.settingsLine ? <div>{current.settingsLine}</div> : null}
          <div>{`Frame ${grouped(frame)} / ${grouped(total)}`}</div>
          <div>{`${elapsed ?? '0:00'} elapsed${fps ? ` · ${fps}` : ''}`}</div>
        </div>
      ) : null}
      <button
        type="button"
        className="tl-btn"
        disabled={cancel}
        onClick={() => useAppStore.getState().setExporting({ cancel: true })}
      >
        {cancel ? 'Cancelling…' : 'Cancel export'}
      </button>
      <div className="export-bar" role="progressbar" aria-label="Export progress" aria-valuenow={pct} aria-valuemin={0} aria-valuemax={100}>
        <div style={{ width: `${pct}%` }} />
      </div>
    </div>
  );
}

export function ExportProgressDialog() {
  const active = useAppStore((s) => s.exporting.active);
  const result = useExportJobs((s) => s.result);
  const send = useResolveSend();
  const outcome: ExportOutcome | null = result
    ?? (send.error ? { kind: 'error', ...send.error } : send.done !== null ? { kind: 'done', text: send.done, path: '' } : null);
  if (active) return <div className="export-progress"><RunningCard /></div>;
  if (outcome) return <div className="export-progress"><OutcomeCard outcome={outcome} /></div>;
  if (!send.busy) return null;
  return (
    <div className="export-progress">
      <div className="export-card is-running" role="status" aria-label="Sending to DaVinci Resolve">
        <div className="export-card-text">Sending to DaVinci Resolve…</div>
      </div>
    </div>
  );
}
