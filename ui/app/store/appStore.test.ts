// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Gauge } from './projectModel';

async function freshStore() {
  vi.resetModules();
  const mod = await import('./appStore');
  const links = await import('./collaborators');
  return { ...mod, ...links };
}

// Partial styles and values, as gauges from older files may have them.
const gauge = (id: string, extra: Record<string, unknown> = {}): Gauge => ({
  id, kind: 'speed', title: id, showTitle: true, visible: true, variant: 'numeric',
  layout: { x: 0, y: 0, w: 0.1, h: 0.1, z: 0, locked: false }, style: {}, value: { field: 'speed', unit: 'kmh' }, ...extra,
}) as unknown as Gauge;

beforeEach(() => localStorage.clear());

describe('store defaults and preferences', () => {
  it('starts a new project and overlays valid stored export preferences', async () => {
    localStorage.setItem('overlay.exportPrefs', JSON.stringify({ width: 20000, format: 'gif', height: 720, gpu: false }));
    localStorage.setItem('overlay.email', 'a@b.c');
    const { useAppStore } = await freshStore();
    const s = useAppStore.getState();
    expect(s.project).toMatchObject({ name: 'Untitled project', resolution: { width: 1920, height: 1080 }, fps: 30, unitSystem: 'metric' });
    expect(s.exportSettings).toMatchObject({ width: 1920, height: 720, format: 'png', gpu: false, fps: 30 });
    expect(s.email).toBe('a@b.c');
    expect(s).toMatchObject({ activePanel: 'data', showSafeZones: true, showGrid: false, dirty: false, cartoKey: '' });
  });

  it('stores export preferences without the per-project fields', async () => {
    const { useAppStore } = await freshStore();
    useAppStore.getState().setExportSettings({ format: 'mov', fps: 60, inSec: 2 });
    const stored = JSON.parse(localStorage.getItem('overlay.exportPrefs')!);
    expect(stored).toMatchObject({ format: 'mov', prefixV: 2, width: 1920 });
    expect(stored).not.toHaveProperty('fps');
    expect(stored).not.toHaveProperty('inSec');
  });

  it('keeps the CARTO key out of local storage', async () => {
    const { useAppStore, linkStoreCollaborators } = await freshStore();
    const handed: string[] = [];
    linkStoreCollaborators({ setMapCartoKey: (k) => void handed.push(k) });
    useAppStore.getState().setCartoKey('  secret-key ');
    expect(useAppStore.getState().cartoKey).toBe('secret-key');
    expect(JSON.stringify({ ...localStorage })).not.toContain('secret-key');
    useAppStore.getState().setCartoKey('');
    expect(handed).toEqual(['secret-key', '']);
    useAppStore.getState().setEmail('');
    expect(localStorage.getItem('overlay.email')).toBeNull();
  });

  it('stamps the start of an export', async () => {
    const { useAppStore } = await freshStore();
    const { setExporting } = useAppStore.getState();
    setExporting({ active: true, total: 10 });
    expect(useAppStore.getState().exporting.startedAt).toEqual(expect.any(Number));
    setExporting({ active: false });
    expect(useAppStore.getState().exporting).toMatchObject({ active: false, startedAt: null, total: 10 });
  });
});

describe('undo and redo in the store', () => {
  it('restores snapshots by reference and marks the saved state clean', async () => {
    const { useAppStore } = await freshStore();
    const st = () => useAppStore.getState();
    st().addGauge(gauge('a'));
    st().markSaved();
    const saved = st().gauges;
    st().updateGauge('a', { title: 'A' });
    expect(st().dirty).toBe(true);
    st().undo();
    expect(st().gauges).toBe(saved);
    expect(st().dirty).toBe(false);
    st().redo();
    expect(st().gauges[0].title).toBe('A');
    expect(st().dirty).toBe(true);
  });

  it('does not undo a rename and restores the export size with the resolution', async () => {
    const { useAppStore } = await freshStore();
    const st = () => useAppStore.getState();
    st().setProject({ name: 'Ride' });
    expect(st().canUndo).toBe(false);
    st().setExportSettings({ width: 1280, height: 720 });
    st().setProject({ resolution: { width: 1080, height: 1920 } });
    st().setExportSettings({ width: 1080, height: 1920 });
    st().undo();
    expect(st().project).toMatchObject({ name: 'Ride', resolution: { width: 1920, height: 1080 } });
    expect(st().exportSettings).toMatchObject({ width: 1920, height: 1080 });
  });

  it('keeps the trim range ordered', async () => {
    const { useAppStore } = await freshStore();
    const st = () => useAppStore.getState();
    st().setProject({ inPoint: 2, outPoint: 8 });
    st().setProject({ inPoint: 9 });
    expect(st().project.outPoint).toBeUndefined();
    st().setProject({ inPoint: 2, outPoint: 8 });
    st().setProject({ outPoint: 1 });
    expect(st().project).toMatchObject({ outPoint: 1 });
    expect(st().project.inPoint).toBeUndefined();
  });

  it('converts default units with the unit system and prunes the selection', async () => {
    const { useAppStore } = await freshStore();
    const st = () => useAppStore.getState();
    st().setGauges([gauge('a'), gauge('b', { value: { field: 'speed', unit: 'ms' } }), gauge('c', { value: { field: 'speed' } })]);
    st().select('a');
    st().select('b', true);
    st().setProject({ unitSystem: 'imperial' });
    expect(st().gauges.map((g) => g.value.unit)).toEqual(['mph', 'ms', 'mph']);
    st().removeGauge('b');
    expect(st()).toMatchObject({ selectedIds: ['a'], selectedId: 'a' });
    st().undo();
    st().undo();
    expect(st().project.unitSystem).toBe('metric');
    expect(st().gauges.map((g) => g.value.unit)).toEqual(['kmh', 'ms', undefined]);
  });

  it('retimes full-length clips when the duration changes', async () => {
    const { useAppStore } = await freshStore();
    const st = () => useAppStore.getState();
    const clip = { id: 'c1', start: 0, end: 10, channels: { opacity: { kind: 'scalar' as const, enabled: true, keys: [
      { id: 'k1', t: 0, v: 0, ease: 'linear' }, { id: 'k2', t: 9.5, v: 1, ease: 'linear' },
    ] } } };
    const part = { ...clip, id: 'c2', end: 5 };
    st().setGauges([gauge('a', { timeline: { enabled: true, clips: [clip, part] } })], false);
    st().setProject({ inPoint: 1, outPoint: 25 });
    st().setDuration(20);
    const [full, partial] = st().gauges[0].timeline!.clips;
    expect(full.end).toBe(20);
    expect(full.channels.opacity.keys.map((k) => k.t)).toEqual([0, 19.5]);
    expect(partial.end).toBe(5);
    expect(st().project).toMatchObject({ inPoint: 1 });
    expect(st().project.outPoint).toBeUndefined();
  });

  it('resets to a new project with a new generation and no history', async () => {
    const { useAppStore } = await freshStore();
    const st = () => useAppStore.getState();
    st().addGauge(gauge('a'));
    st().resetProject();
    expect(st()).toMatchObject({ projectGen: 1, gauges: [], canUndo: false, dirty: false });
  });
});
