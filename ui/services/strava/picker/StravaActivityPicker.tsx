// Choosing one of the linked account's activities, by filters or a pasted
// link, and importing it as a source synced to the clip.
import { ArrowLeft, Loader2, Search, X } from 'lucide-react';
import { type ClipboardEvent, useEffect, useMemo, useState } from 'react';
import { useStrava } from '../../../app/account/accountServices';
import { formatActivityDate, formatDistanceShort, formatElapsed, trackTimeZone } from '../../../app/account/stravaFormat';
import { MOD_KEY } from '../../../app/controls';
import { useAppStore } from '../../../app/store';
import { useVideoSpan } from '../../../editor/data/useVideoSpan';
import { StravaBadge, StravaMark } from '../../../projects/Marks';
import { importToClip } from '../importToClip';
import { parseStravaInput, startDateUnix } from '../stravaTrack';
import { ActivityDetail } from './ActivityDetail';
import {
  DATE_CHOICES, DEFAULT_FILTERS, DISTANCE_CHOICES, HAS_CHOICES, type PickerActivity, type PickerFilters, SORT_CHOICES, SPORT_CHIPS,
  emptyListText, filtersChanged, keptSelection, overlapsClip, shownActivities,
} from './pickerFilters';
import { RouteThumb } from './RouteShapes';
import { useActivityPages, useLinkLookup, useStravaTrack } from './usePickerData';
import '../dialogs/strava.css';

function Choice<T extends string>({ label, value, choices, disabled, onChange }: {
  label: string; value: T; choices: readonly { id: T; label: string }[]; disabled?: boolean; onChange: (v: T) => void;
}) {
  return (
    <label className="strava-filter">
      <span>{label}</span>
      <select className="tl-select" value={value} disabled={disabled} onChange={(e) => onChange(e.target.value as T)}>
        {choices.map((c) => <option key={c.id} value={c.id}>{c.label}</option>)}
      </select>
    </label>
  );
}

function ActivityRow({ activity, selected, matches, imperial, onSelect }: {
  activity: PickerActivity; selected: boolean; matches: boolean; imperial: boolean; onSelect: () => void;
}) {
  const start = startDateUnix(activity.start_date);
  return (
    <li>
      <button type="button" className={`strava-row${selected ? ' is-selected' : ''}`} aria-pressed={selected} onClick={onSelect}>
        <RouteThumb polyline={activity.polyline} selected={selected} />
        <span className="strava-row-text">
          <span className="strava-row-name"><span className="strava-row-title">{activity.name}</span>{matches ? <span className="badge">Matches clip</span> : null}</span>
          <span className="note">
            {start !== null ? formatActivityDate(start, trackTimeZone(activity)) : ''} · {formatDistanceShort(activity.distance ?? 0, imperial)} · {formatElapsed(activity.moving_time ?? 0)}
          </span>
        </span>
      </button>
    </li>
  );
}

export function StravaActivityPicker({ embedded = false, onClose, onBack }: { embedded?: boolean; onClose: () => void; onBack?: () => void }) {
  const athlete = useStrava((s) => s.status?.athlete?.name);
  const imperial = useAppStore((s) => s.project.unitSystem === 'imperial');
  const importing = useAppStore((s) => s.importing);
  const hasClip = useAppStore((s) => !!s.project.videoPath);
  const clip = useVideoSpan();
  const [filters, setFilters] = useState<PickerFilters>(DEFAULT_FILTERS);
  const [page, setPage] = useState(1);
  const [selected, setSelected] = useState<string | null>(null);
  const [importError, setImportError] = useState<string | null>(null);
  const overlapOnly = filters.overlapOnly && !!clip;
  const pages = useActivityPages(filters.date, overlapOnly, clip, page);
  const lookup = useLinkLookup(filters.text);
  const set = (patch: Partial<PickerFilters>) => {
    if ('date' in patch || 'overlapOnly' in patch) setPage(1);
    setFilters((f) => ({ ...f, ...patch }));
  };

  const shown = useMemo(() => {
    if (lookup.state === 'found') return [lookup.activity];
    if (lookup.state !== 'none') return [];
    return shownActivities(pages.list, { ...filters, overlapOnly }, clip);
  }, [lookup, pages.list, filters, overlapOnly, clip]);
  const chosen = keptSelection(selected, shown, clip);
  useEffect(() => {
    if (chosen !== selected) setSelected(chosen);
  }, [chosen, selected]);
  const activity = shown.find((a) => String(a.id) === chosen) ?? null;
  const load = useStravaTrack(chosen);

  // A Strava link pasted anywhere outside a field goes into the search.
  const onPaste = (e: ClipboardEvent<HTMLDivElement>) => {
    if ((e.target as HTMLElement).closest?.('input, textarea, [contenteditable="true"]')) return;
    const text = e.clipboardData.getData('text');
    if (!parseStravaInput(text)) return;
    e.preventDefault();
    set({ text: text.trim() });
  };

  const runImport = async () => {
    if (!activity) return;
    setImportError(null);
    const failure = await importToClip(activity.id, clip);
    if (failure === null) return onClose();
    setImportError(failure);
  };

  const linkMode = lookup.state !== 'none';
  return (
    <div className={`strava-picker${embedded ? ' is-embedded' : ''}`} onPaste={onPaste}>
      <header className="strava-picker-head">
        {embedded && onBack ? (
          <button type="button" className="tl-icon-btn" aria-label="Back to all import options" onClick={onBack}><ArrowLeft size={14} aria-hidden="true" /> Back</button>
        ) : null}
        <StravaBadge />
        <h2 id="strava-picker-title">Import from Strava</h2>
        {athlete ? <span className="note">{athlete}</span> : null}
        {!embedded ? (
          <button type="button" className="tl-icon-btn strava-close" aria-label="Close" onClick={onClose}><X size={14} aria-hidden="true" /></button>
        ) : null}
      </header>
      <div className="strava-picker-body">
        <div className="strava-list-pane">
          <div className="strava-search">
            <Search size={14} aria-hidden="true" />
            <input type="search" autoFocus value={filters.text} placeholder="Search, or paste a Strava activity link"
              aria-label="Search activities or paste a Strava link" onChange={(e) => set({ text: e.target.value })} />
            {filters.text ? (
              <button type="button" className="tl-icon-btn" aria-label="Clear search" onClick={() => set({ text: '' })}><X size={12} aria-hidden="true" /></button>
            ) : <kbd className="note">{MOD_KEY}V</kbd>}
          </div>
          <div className="strava-chips" role="group" aria-label="Sport">
            {SPORT_CHIPS.map((c) => (
              <button key={c.id} type="button" className={`chip${filters.sport === c.id ? ' is-on' : ''}`} aria-pressed={filters.sport === c.id}
                onClick={() => set({ sport: c.id })}>{c.label}</button>
            ))}
          </div>
          <div className="strava-filters">
            <Choice label="Date" value={filters.date} choices={DATE_CHOICES} disabled={overlapOnly} onChange={(date) => set({ date })} />
            <Choice label="Distance" value={filters.distance} choices={DISTANCE_CHOICES} onChange={(distance) => set({ distance })} />
            <Choice label="Has" value={filters.has} choices={HAS_CHOICES} onChange={(has) => set({ has })} />
            <Choice label="Sort" value={filters.sort} choices={SORT_CHOICES} onChange={(sort) => set({ sort })} />
          </div>
          {clip ? (
            <label className="strava-overlap">
              <input type="checkbox" checked={filters.overlapOnly} onChange={(e) => set({ overlapOnly: e.target.checked })} />
              Only activities that overlap this clip
            </label>
          ) : null}
          <div className="strava-count note">
            {linkMode && lookup.state === 'found' ? <span>Strava link detected, filters skipped</span>
              : !pages.loading ? <span>{shown.length} of {pages.list.length}</span> : null}
            {filtersChanged(filters) ? (
              <button type="button" className="link-btn" onClick={() => {
                setPage(1);
                setFilters(DEFAULT_FILTERS);
              }}>Clear</button>
            ) : null}
          </div>
          <ul className="strava-list" aria-label="Strava activities">
            {lookup.state === 'looking' ? <li className="note" role="status"><Loader2 size={12} className="spin" aria-hidden="true" /> Looking up that Strava link…</li>
              : lookup.state === 'failed' ? <li className="tl-alert" role="alert">{lookup.error}</li>
              : linkMode ? null
              : pages.error ? <li className="tl-alert" role="alert">{pages.error}</li>
              : pages.loading && pages.list.length === 0 ? <li className="note" role="status"><Loader2 size={12} className="spin" aria-hidden="true" /> Loading your activities…</li>
              : shown.length === 0 ? <li className="note">{emptyListText(pages.list.length, { ...filters, overlapOnly }, clip)}</li>
              : null}
            {shown.map((a) => (
              <ActivityRow key={String(a.id)} activity={a} selected={String(a.id) === chosen} matches={overlapsClip(a, clip)} imperial={imperial}
                onSelect={() => setSelected(String(a.id))} />
            ))}
            {!linkMode && pages.loading && pages.list.length > 0 ? (
              <li className="note" role="status"><Loader2 size={12} className="spin" aria-hidden="true" /> Loading your activities…</li>
            ) : null}
            {!linkMode && pages.more && !pages.loading ? (
              <li><button type="button" className="tl-btn" onClick={() => setPage(page + 1)}>Load older activities</button></li>
            ) : null}
          </ul>
        </div>
        <div className="strava-detail-pane">
          {activity ? <ActivityDetail activity={activity} load={load} clip={clip} />
            : !pages.loading ? <p className="note">Pick an activity to see its details.</p> : null}
        </div>
      </div>
      <footer className="strava-picker-foot">
        <span className="note">Saved to your Tessaloom account · <StravaMark size={12} /> Powered by Strava</span>
        {importError ? <span className="tl-alert" role="alert">{importError}</span> : null}
        {!embedded ? <button type="button" className="tl-btn" onClick={onClose}>Cancel</button> : null}
        <button type="button" className="tl-btn is-strava" disabled={!activity || importing} onClick={() => void runImport()}>
          {importing ? <Loader2 size={12} className="spin" aria-hidden="true" /> : null}
          {hasClip && activity && overlapsClip(activity, clip) ? 'Import and sync to clip' : 'Import'}
        </button>
      </footer>
    </div>
  );
}
