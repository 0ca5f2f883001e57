// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it } from 'vitest';
import { listProfiles } from '../../app/commands';
import { useAppStore } from '../../app/store';
import type { Gauge, Profile } from '../../app/store/projectModel';
import { fitGaugesToProject, importProfileFile, parsePresetFile } from '..';
import { fileGauge, packText, presetText } from './testGauges';

const st = () => useAppStore.getState();

const clipped = (patch: Record<string, unknown> = {}) => fileGauge({
  layout: { x: 0.1, y: 0.1, w: 0.2, h: 0.1, z: 0, locked: false },
  timeline: { enabled: true, clips: [{ start: 0, end: 30, channels: { opacity: { kind: 'scalar', keys: [{ t: 29, v: 1 }] } } }] },
  ...patch,
});

beforeEach(() => {
  st().resetProject();
  st().setProject({ resolution: { width: 1080, height: 1920 }, unitSystem: 'imperial' });
  st().setDuration(60);
});

describe('gauges from a file in another project', () => {
  it('a 1920 × 1080 metric preset comes into a 1080 × 1920 imperial project refitted', () => {
    const read = parsePresetFile(presetText(clipped(), { frame: { width: 1920, height: 1080, duration: 30, unitSystem: 'metric' } }));
    if (!read.ok) throw new Error(read.error);
    const [g] = fitGaugesToProject(read.gauges, read.frame);
    expect(g.value.unit).toBe('mph');
    expect(g.layout).not.toEqual(read.gauges[0].layout);
    expect(g.layout.w).toBeCloseTo((0.2 * 1920) / 1080);
    expect(g.timeline?.clips.map((c) => [c.start, c.end])).toEqual([[0, 60]]);
    expect(g.timeline?.clips[0].channels.opacity.keys[0].t).toBe(59);

    const chosen = parsePresetFile(presetText(clipped({ value: { field: 'speed', unit: 'kmh' } }), { frame: { width: 1080, height: 1920, unitSystem: 'imperial' } }));
    if (!chosen.ok) throw new Error(chosen.error);
    expect(fitGaugesToProject(chosen.gauges, chosen.frame)[0].value.unit).toBe('kmh');
  });

  it('a layout is applied with its own frame', () => {
    const read = parsePresetFile(packText('overlayProfile', [clipped()]));
    if (!read.ok) throw new Error(read.error);
    const profile: Profile = { id: 'user.g_1', name: 'Mine', gauges: read.gauges, frame: { width: 1920, height: 1080, duration: 30, unitSystem: 'metric' } };
    st().applyProfile(profile);
    const [g] = st().gauges;
    expect([g.value.unit, g.timeline?.clips[0].end, st().activeProfileId]).toEqual(['mph', 60, 'user.g_1']);
    expect(g.layout.w).toBeCloseTo((0.2 * 1920) / 1080);
    st().applyProfile({ ...profile, frame: 'broken' as unknown as Profile['frame'] });
    expect(st().gauges[0].layout).toEqual(read.gauges[0].layout);
  });

  it('stored layouts and saved gauges load leniently', () => {
    const image = `data:image/png;base64,${'A'.repeat(4_000_000)}`;
    const stored = fileGauge({ layout: { x: 5, y: 0.1, w: 0.2, h: 0.1, z: 0, locked: false }, imageRef: image });
    st().setLibrary([{ id: 'lib.a', gauge: stored }, { id: 'lib.b', gauge: { variant: 'bogus' } }, { id: 3, gauge: stored }]);
    st().setProfiles([{ id: 'user.p', gauges: [stored, { variant: 'bogus' }] }, { name: 'no id' }]);
    const [item] = st().library;
    expect(st().library).toHaveLength(1);
    expect([item.name, item.gauge.layout.x, item.gauge.imageRef === image]).toEqual(['Speedometer', 5, true]);
    expect(st().profiles.map((p) => [p.id, p.name, p.gauges.length])).toEqual([['user.p', 'user.p', 1]]);
    expect((st().profiles[0].gauges[0] as Gauge).layout.x).toBe(5);
  });
});

describe('importProfileFile', () => {
  it('stores a profile file as a user layout', async () => {
    const text = packText('overlayProfile', [clipped()], { meta: { name: 'Ski day', activity: 'skier' }, frame: { width: 1920, height: 1080 } });
    const read = await importProfileFile(text);
    if (!read.ok) throw new Error(read.error);
    const p = read.value;
    expect(p.id).toMatch(/^user\.g_/);
    expect([p.name, p.builtin, p.activity, p.schemaVersion, p.frame]).toEqual(['Ski day', false, 'carMoto', 1, { width: 1920, height: 1080, duration: 0 }]);
    expect((await listProfiles<Profile>()).map((s) => s.id)).toContain(p.id);
    const runner = await importProfileFile(packText('overlayProfile', [clipped()], { meta: { activity: 'runner' } }));
    expect(runner.ok && runner.value.activity).toBe('runner');
  });

  it('refuses other files with their message', async () => {
    expect(await importProfileFile(presetText(clipped()))).toEqual({ ok: false, error: 'Not an overlay profile.' });
    expect(await importProfileFile('[]')).toEqual({ ok: false, error: 'Not a gauge preset, pack, or overlay profile.' });
  });
});
