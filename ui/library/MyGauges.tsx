// The user's saved gauges: a click adds one, the cross removes it from disk.
import { X } from 'lucide-react';
import { useAppStore } from '../app/store';
import type { LibraryItem } from '../app/store/projectModel';
import { gaugeKindDef } from '../gauges/catalogue/gaugeKinds';
import { VARIANT_LABELS } from '../gauges/catalogue/variants';
import { addLibraryEntry, removeLibraryEntry } from './libraryActions';
import { usePicker } from './pickerState';

export function libraryEntryDetail(entry: LibraryItem): string {
  const g = entry.gauge;
  if (g.variant === 'custom') return 'Custom gauge';
  return `${gaugeKindDef(g.kind).label} · ${VARIANT_LABELS[g.variant] ?? g.variant}`;
}

export function MyGauges() {
  const library = useAppStore((s) => s.library);
  if (library.length === 0) return null;
  return (
    <section className="library-group" aria-label="My Gauges">
      <h4>My Gauges</h4>
      <ul className="my-gauges">
        {library.map((entry) => (
          <li key={entry.id} className="my-gauge">
            <button type="button" className="my-gauge-add" title={`Add ${entry.name}`} onClick={(e) => {
              if (e.detail > 1) return;
              const notice = addLibraryEntry(entry);
              if (notice) usePicker.setState({ notice });
            }}>
              <span className="my-gauge-name">{entry.name}</span>
              <span className="my-gauge-detail">{libraryEntryDetail(entry)}</span>
            </button>
            <button type="button" className="tl-icon-btn is-danger" aria-label={`Remove ${entry.name} from My Gauges`}
              title="Remove from My Gauges" onClick={() => void removeLibraryEntry(entry)}>
              <X size={12} aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
