// What the picker does to the project: add a kind, add a saved gauge, remove
// one from My Gauges, and import preset, pack and layout files.
import { accountServices } from '../app/account/accountServices';
import { deleteGauge, readTextFile } from '../app/commands';
import { pickPresetFile } from '../app/dialogs';
import { useAppStore } from '../app/store';
import { assignGaugeSources } from '../app/store/gaugeHelpers';
import { deepClone } from '../app/store/jsonData';
import type { Gauge, LibraryItem, Profile } from '../app/store/projectModel';
import { fitGaugesToProject } from '../gauges/files/fitToProject';
import { importGauge } from '../gauges/files/importGauge';
import { importProfileFile, parsePresetFile } from '../gauges/files/presetFile';
import { createGauge } from '../gauges/model/gaugeFactory';
import { nextZ, placeGauge } from './placement';
import { type PickerNotice, usePicker } from './pickerState';

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function addKind(kind: string, variant?: string): Gauge {
  const s = useAppStore.getState();
  const { resolution, unitSystem, look, defaults } = s.project;
  const gauge = createGauge(kind, unitSystem, {
    z: nextZ(s.gauges), aspect: resolution.height / resolution.width, ...(variant ? { variant } : {}),
  }, look, defaults);
  const spot = placeGauge(gauge.layout.w, gauge.layout.h, s.gauges);
  gauge.layout.x = spot.x;
  gauge.layout.y = spot.y;
  const [placed] = assignGaugeSources([gauge], s.sources);
  s.addGauge(placed);
  accountServices.trackEvent('gauge_added', { kind });
  return placed;
}

export function addLibraryEntry(entry: LibraryItem): PickerNotice | null {
  const read = importGauge(deepClone(entry.gauge), { mode: 'lenient' });
  if (!read.ok) return { message: `Couldn't add "${entry.name}"`, detail: read.error };
  const s = useAppStore.getState();
  const gauge = { ...read.value, layout: { ...read.value.layout, z: nextZ(s.gauges) } };
  const [fitted] = fitGaugesToProject([gauge], entry.frame);
  useAppStore.getState().addGauge(fitted);
  return null;
}

export async function removeLibraryEntry(entry: LibraryItem): Promise<void> {
  try {
    await deleteGauge(entry.id);
  } catch {
    return;
  }
  const s = useAppStore.getState();
  useAppStore.setState({ library: s.library.filter((e) => e.id !== entry.id) });
}

const lastComponent = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? path;

export const droppedImagesNote = (count: number) =>
  count > 0 ? ` — ${count} image(s) over the size cap were removed` : '';

export interface ImportSeams {
  pick(): Promise<string | null>;
  read(path: string): Promise<string>;
}

const nativeSeams: ImportSeams = { pick: pickPresetFile, read: readTextFile };

// Gauges of a preset or pack go on top of the project in their own stacking
// order, as one undo step, the last one selected.
export function appendImportedGauges(gauges: readonly Gauge[], frame: unknown): void {
  const s = useAppStore.getState();
  const base = nextZ(s.gauges);
  const ordered = [...gauges].sort((a, b) => a.layout.z - b.layout.z)
    .map((g, i) => ({ ...g, layout: { ...g.layout, z: base + i } }));
  const fitted = fitGaugesToProject(ordered, frame);
  const store = useAppStore.getState();
  store.setGauges([...store.gauges, ...fitted]);
  const last = fitted[fitted.length - 1];
  if (last) store.select(last.id);
}

export async function importFromFile(seams: ImportSeams = nativeSeams): Promise<void> {
  usePicker.setState({ notice: null, note: null, importedLayout: null });
  const path = await seams.pick().catch(() => null);
  if (!path) return;
  const name = lastComponent(path);
  let text: string;
  try {
    text = await seams.read(path);
    if (text.startsWith('\ufeff')) text = text.slice(1);
  } catch (error) {
    usePicker.setState({ notice: { message: `Couldn't read ${name}`, detail: messageOf(error) } });
    return;
  }
  const read = parsePresetFile(text);
  if (!read.ok) {
    usePicker.setState({ notice: { message: `Couldn't import ${name}`, hint: read.error } });
    return;
  }
  const note = droppedImagesNote(read.droppedImages);
  if (read.kind === 'overlayProfile') {
    const profile = await importProfileFile(text);
    if (!profile.ok) {
      usePicker.setState({ notice: { message: `Couldn't read ${name}`, detail: profile.error } });
      return;
    }
    const s = useAppStore.getState();
    s.setProfiles([...s.profiles, profile.value]);
    const stored = useAppStore.getState().profiles.find((p) => p.id === profile.value.id) ?? profile.value;
    usePicker.setState({
      importedLayout: stored as Profile,
      note: note ? `Layout "${profile.value.name}"${note}.` : null,
    });
    return;
  }
  appendImportedGauges(read.gauges, read.frame);
  if (note) usePicker.setState({ note: `Imported "${read.name}"${note}.` });
}
