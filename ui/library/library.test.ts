// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import '../gauges';
import { accountServices } from '../app/account/accountServices';
import { useAppStore } from '../app/store';
import type { Gauge, Source } from '../app/store/projectModel';
import { fileGauge, packText } from '../gauges/files/testGauges';
import { previewTrack } from '../gauges/preview/previewTrack';
import type { Track } from '../telemetry/track';
import { kindTooltip, listKinds } from './kindFilter';
import { gaugeKindDef } from '../gauges/catalogue/gaugeKinds';
import { addKind, addLibraryEntry, droppedImagesNote, importFromFile } from './libraryActions';
import { readShowUnavailable, readViewMode, usePicker } from './pickerState';

vi.mock('../app/commands', async (original) => ({
  ...(await original<typeof import('../app/commands')>()),
  saveProfile: vi.fn(async () => null),
}));

function sourceWithout(...fields: string[]): Source {
  const base = previewTrack();
  const track: Track = { ...base, availableFields: base.availableFields.filter((f) => !fields.includes(f)) };
  return { id: 's1', filePath: '/ride.gpx', track, offsetSec: 0, stretch: 1 };
}

beforeEach(() => {
  useAppStore.getState().resetProject();
  usePicker.setState({ search: '', notice: null, note: null, importedLayout: null, showUnavailable: null });
  localStorage.clear();
});

describe('which kinds are listed', () => {
  it('lists every kind without data, enabling only static kinds and the clock', () => {
    const listing = listKinds([], '', null);
    const kinds = listing.categories.flatMap((c) => c.kinds);
    expect(kinds).toHaveLength(35);
    expect(kinds.filter((k) => k.available).map((k) => k.row.kind)).toEqual(['timeDate', 'staticTitle', 'staticImage', 'custom']);
    expect(listing.categories.map((c) => c.label)).toEqual([
      'Movement & Position', 'Map & Route', 'Fitness', 'Motion & G-Force', 'Time', 'Static & Custom',
    ]);
  });

  it('hides what a track without heart rate cannot feed and counts the hidden matches', () => {
    const sources = [sourceWithout('hr')];
    const all = listKinds(sources, '', null);
    expect(all.categories.flatMap((c) => c.kinds).some((k) => k.row.field === 'hr')).toBe(false);
    expect(all.unavailableCount).toBeGreaterThanOrEqual(2);
    const heart = listKinds(sources, '  HEART ', null);
    expect(heart.hiddenMatches).toBe(2);
    expect(heart.categories).toEqual([]);
    const shown = listKinds(sources, 'heart', true);
    expect(shown.hiddenMatches).toBe(0);
    expect(shown.categories.flatMap((c) => c.kinds).map((k) => [k.row.kind, k.available])).toEqual([
      ['heartRate', false], ['heartRateZones', false],
    ]);
    // Field ids match outside the static category only.
    expect(listKinds([], 'cadence', null).categories.flatMap((c) => c.kinds).map((k) => k.row.kind)).toEqual(['cadence']);
    expect(listKinds([], 'time', null).categories.flatMap((c) => c.kinds).map((k) => k.row.kind))
      .not.toContain('staticTitle');
  });

  it.each([
    [true, true, 'Add Heart Rate'],
    [false, true, 'Your track has no heart rate data'],
    [false, false, 'Load telemetry to use Heart Rate'],
  ])('tooltip (available %s, sources %s)', (available, hasSources, text) => {
    expect(kindTooltip(gaugeKindDef('heartRate'), available, hasSources)).toBe(text);
  });

  it.each([
    [null, null, 'gallery', null],
    ['list', '1', 'list', true],
    ['grid', '0', 'gallery', false],
    ['list', 'yes', 'list', null],
  ])('stored view %s and show-unavailable %s', (view, show, expectedView, expectedShow) => {
    if (view !== null) localStorage.setItem('gauges.viewMode', view);
    if (show !== null) localStorage.setItem('gauges.showUnavailable', show);
    expect(readViewMode()).toBe(expectedView);
    expect(readShowUnavailable()).toBe(expectedShow);
  });

  it('reads defaults when local storage refuses', () => {
    const spy = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => { throw new Error('denied'); });
    expect([readViewMode(), readShowUnavailable()]).toEqual(['gallery', null]);
    spy.mockRestore();
  });
});

describe('adding gauges', () => {
  it('places three copies of a kind 0.03 apart from the centre, each on top, and reports it', () => {
    const events = vi.spyOn(accountServices, 'trackEvent');
    const added = [addKind('heartRate'), addKind('heartRate'), addKind('heartRate', 'circular')];
    const [a, b, c] = added;
    expect(a.layout.x).toBeCloseTo((1 - a.layout.w) / 2, 9);
    expect(a.layout.y).toBeCloseTo((1 - a.layout.h) / 2, 9);
    expect(b.layout.x - a.layout.x).toBeCloseTo(0.03, 9);
    expect(b.layout.y - a.layout.y).toBeCloseTo(0.03, 9);
    expect(c.variant).toBe('circular');
    expect(added.map((g) => g.layout.z)).toEqual([0, 1, 2]);
    expect(useAppStore.getState().selectedId).toBe(c.id);
    expect(events).toHaveBeenCalledWith('gauge_added', { kind: 'heartRate' });
    events.mockRestore();
  });

  it('restarts near the corner once stepping would leave the frame', () => {
    const store = useAppStore.getState();
    const first = addKind('distance');
    const diagonal: Gauge[] = [];
    for (let x = first.layout.x, y = first.layout.y; x + first.layout.w <= 1 && y + first.layout.h <= 1; x += 0.03, y += 0.03) {
      diagonal.push({ ...first, id: `d${x}`, layout: { ...first.layout, x, y } });
    }
    store.setGauges(diagonal);
    expect(addKind('distance').layout).toMatchObject({ x: 0.03, y: 0.03 });
  });

  it('adds a saved gauge on top, and names one it cannot read', () => {
    addKind('speedometer');
    const saved = { id: 'lib1', name: 'My speed', gauge: fileGauge({ layout: { x: 0.1, y: 0.1, w: 0.2, h: 0.1, z: 0, locked: false } }) };
    expect(addLibraryEntry(saved as never)).toBeNull();
    expect(useAppStore.getState().gauges.at(-1)!.layout.z).toBe(1);
    const broken = { id: 'lib2', name: 'Odd', gauge: fileGauge({ variant: 'hologram' }) };
    expect(addLibraryEntry(broken as never)).toEqual({ message: 'Couldn\'t add "Odd"', detail: 'unknown gauge variant "hologram"' });
  });
});

describe('importing files', () => {
  const seams = (text: string | Error) => ({
    pick: async () => '/home/me/presets/set.json',
    read: async () => {
      if (text instanceof Error) throw text;
      return text;
    },
  });

  it('stacks a pack of three above z 7 in its own order and selects the last', async () => {
    const store = useAppStore.getState();
    const base = addKind('speedometer');
    store.setGauges([{ ...base, layout: { ...base.layout, z: 7 } }]);
    const pack = [5, 1, 3].map((z, i) => fileGauge({ title: `g${i}`, layout: { x: 0.1, y: 0.1, w: 0.1, h: 0.1, z, locked: false } }));
    await importFromFile(seams(`\ufeff${packText('gaugePack', pack)}`));
    const after = useAppStore.getState();
    const added = after.gauges.slice(1);
    expect(added.map((g) => [g.title, g.layout.z])).toEqual([['g1', 8], ['g2', 9], ['g0', 10]]);
    expect(after.selectedId).toBe(added[2].id);
    expect(usePicker.getState().notice).toBeNull();
    after.undo();
    expect(useAppStore.getState().gauges).toHaveLength(1);
  });

  it('saves an imported layout as a user layout and offers to apply it', async () => {
    await importFromFile(seams(packText('overlayProfile', [fileGauge(), fileGauge()], { meta: { name: 'Club night' } })));
    const offered = usePicker.getState().importedLayout;
    expect(offered).toMatchObject({ name: 'Club night', builtin: false });
    expect(offered!.id.startsWith('user.')).toBe(true);
    expect(useAppStore.getState().profiles.map((p) => p.id)).toContain(offered!.id);
    expect(useAppStore.getState().gauges).toHaveLength(0);
  });

  it.each([
    ['a read failure', new Error('permission denied'), { message: "Couldn't read set.json", detail: 'permission denied' }],
    ['a file over 8 MiB', 'x'.repeat(8 * 1_048_576 + 1), { message: "Couldn't import set.json", hint: 'File is 8.0 MB (max 8 MB).' }],
    ['no preset at all', '{"schemaVersion":1,"kind":"song"}', { message: "Couldn't import set.json", hint: 'Not a gauge preset, pack, or overlay profile.' }],
  ])('shows %s as a notice and changes nothing', async (_, text, notice) => {
    await importFromFile(seams(text));
    expect(usePicker.getState().notice).toEqual(notice);
    expect(useAppStore.getState().gauges).toHaveLength(0);
  });

  it('stops quietly when the dialog is cancelled', async () => {
    usePicker.setState({ notice: { message: 'old' } });
    await importFromFile({ pick: async () => null, read: async () => '' });
    expect(usePicker.getState().notice).toBeNull();
  });

  it.each([[0, ''], [3, ' — 3 image(s) over the size cap were removed']])(
    'dropped image note for %i', (count, text) => expect(droppedImagesNote(count)).toBe(text),
  );
});
