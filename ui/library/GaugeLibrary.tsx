// The gauges panel: every kind of the catalogue moving on example data,
// grouped by category, with search, two views, My Gauges and file import.
import { FileUp, LayoutGrid, List, Search } from 'lucide-react';
import { InlineAlert } from '../app/controls';
import { useAppStore } from '../app/store';
import { applyProfileFrom } from '../editor/profiles/applyProfile';
import { GaugeCard } from './GaugeCard';
import { MyGauges } from './MyGauges';
import { kindTooltip, listKinds } from './kindFilter';
import { addKind, importFromFile } from './libraryActions';
import { setShowUnavailable, setViewMode, usePicker } from './pickerState';

function ImportedLayoutLine() {
  const layout = usePicker((s) => s.importedLayout);
  if (!layout) return null;
  return (
    <div className="library-imported" role="status">
      <span>Imported layout "{layout.name}"</span>
      <button type="button" className="tl-btn is-primary" onClick={() => {
        applyProfileFrom(layout, 'import');
        usePicker.setState({ importedLayout: null });
      }}>Apply</button>
      <button type="button" className="tl-btn" onClick={() => usePicker.setState({ importedLayout: null })}>Dismiss</button>
    </div>
  );
}

function Toolbar() {
  const search = usePicker((s) => s.search);
  const viewMode = usePicker((s) => s.viewMode);
  return (
    <div className="library-toolbar">
      <label className="library-search">
        <Search size={12} aria-hidden="true" />
        <input className="tl-input" type="search" placeholder="Search gauges…" aria-label="Search gauges" value={search}
          onChange={(e) => usePicker.setState({ search: e.target.value })}
          onKeyDown={(e) => {
            if (e.key === 'Escape' && search) {
              e.stopPropagation();
              usePicker.setState({ search: '' });
            }
          }} />
      </label>
      <button type="button" className="tl-icon-btn" aria-pressed={viewMode === 'gallery'} aria-label="Gallery view"
        title="Gallery view" onClick={() => setViewMode('gallery')}><LayoutGrid size={14} aria-hidden="true" /></button>
      <button type="button" className="tl-icon-btn" aria-pressed={viewMode === 'list'} aria-label="List view"
        title="List view" onClick={() => setViewMode('list')}><List size={14} aria-hidden="true" /></button>
      <button type="button" className="tl-icon-btn" aria-label="Import gauge, pack or layout (.json)"
        title="Import gauge, pack or layout (.json)" onClick={() => void importFromFile()}><FileUp size={14} aria-hidden="true" /></button>
    </div>
  );
}

export function GaugeLibrary() {
  const sources = useAppStore((s) => s.sources);
  const project = useAppStore((s) => s.project);
  const { search, viewMode, showUnavailable, notice, note } = usePicker();
  const listing = listKinds(sources, search, showUnavailable);
  const hasSources = sources.length > 0;
  const pick = (kind: string, variant?: string) => addKind(kind, variant);
  const empty = listing.categories.length === 0;
  return (
    <div className="gauge-library">
      <h3>Gauges</h3>
      <Toolbar />
      {hasSources && listing.unavailableCount > 0 ? (
        <label className="library-check">
          <input type="checkbox" checked={showUnavailable === true} onChange={(e) => setShowUnavailable(e.target.checked)} />
          Show gauges your track can't feed ({listing.unavailableCount})
        </label>
      ) : null}
      {notice ? (
        <InlineAlert title={notice.message} hint={notice.hint} detail={notice.detail}
          onDismiss={() => usePicker.setState({ notice: null })} />
      ) : null}
      {note ? (
        <div className="note is-warn library-note" role="status">
          <span>{note}</span>
          <button type="button" className="tl-btn" aria-label="Dismiss note" onClick={() => usePicker.setState({ note: null })}>Dismiss</button>
        </div>
      ) : null}
      <ImportedLayoutLine />
      {!hasSources ? (
        <div className="library-hint">
          <span>Load a GPX, FIT or video to use data gauges.</span>
          <button type="button" className="tl-btn" onClick={() => useAppStore.getState().setActivePanel('data')}>Open Data</button>
        </div>
      ) : null}
      <MyGauges />
      {listing.categories.map((c) => (
        <section key={c.category} className="library-group" aria-label={c.label}>
          <h4>{c.label}</h4>
          {viewMode === 'gallery' ? (
            <div className="gauge-grid">
              {c.kinds.map(({ row, available }) => (
                <GaugeCard key={row.kind} row={row} available={available} unitSystem={project.unitSystem} look={project.look}
                  defaults={project.defaults} tooltip={kindTooltip(row, available, hasSources)}
                  onPick={(_, variant) => pick(row.kind, variant)} />
              ))}
            </div>
          ) : (
            <ul className="gauge-rows">
              {c.kinds.map(({ row, available }) => (
                <li key={row.kind}>
                  <button type="button" className={`gauge-row${available ? '' : ' is-unavailable'}`} disabled={!available}
                    title={kindTooltip(row, available, hasSources)} onClick={(e) => {
                      if (e.detail <= 1) pick(row.kind);
                    }}>
                    <span className="gauge-row-text">
                      <span className="gauge-row-label">{row.label}</span>
                      <span className="gauge-row-description">{row.description}</span>
                    </span>
                    {!available ? <span className="badge">No data</span> : null}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
      ))}
      {search.trim() && listing.hiddenMatches > 0 ? (
        <p className="note library-hidden">
          {listing.hiddenMatches} {listing.hiddenMatches === 1 ? 'match' : 'matches'} hidden —{' '}
          <button type="button" className="tl-btn" onClick={() => setShowUnavailable(true)}>Show them</button>
        </p>
      ) : null}
      {empty && listing.hiddenMatches === 0 ? <p className="note">No gauges match "{search}"</p> : null}
    </div>
  );
}
