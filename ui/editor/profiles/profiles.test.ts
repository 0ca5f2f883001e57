// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import '../../gauges';
import { accountServices } from '../../app/account/accountServices';
import { useAppStore } from '../../app/store';
import type { Gauge, Profile } from '../../app/store/projectModel';
import { applyProfileFrom } from './applyProfile';
import { isProfileModified, profileBaselines } from './baselines';
import { builtinLooks, mergeStyle } from './builtinLooks';
import { builtinProfiles } from './builtinProfiles';
import { cardAfterDrag, cardLook, nearestCard } from './carouselMath';
import { loadLayouts } from './loadProfiles';
import { type LayoutCommands, deleteLayout, duplicateLayout, renameLayout, saveLayout, updateLayout } from './profileActions';

const kinds = (p: Profile) => p.gauges.map((g) => (g.variant === gaugeDefault(g) ? g.kind : `${g.kind}/${g.variant}`));
const gaugeDefault = (g: Gauge) => ({ slope: 'incline', power: 'circular', gpsPath: 'path', gpsPathCompass: 'pathCompass',
  altitudeVsDistance: 'vsDistance', heartRateZones: 'zonePills', powerZones: 'zonePills', staticTitle: 'text',
  leanAngle: 'tilt', accelLateral: 'valueInRange', accelLongitudinal: 'positiveNegative', frictionCircle: 'frictionCircle',
  bearing: 'compass' } as Record<string, string>)[g.kind] ?? 'mini';

function fakeCommands(stored: unknown[] = []): LayoutCommands & { saved: unknown[]; failWith: string | null } {
  const fake = {
    saved: [] as unknown[],
    failWith: null as string | null,
    async save(p: unknown) {
      if (fake.failWith) throw fake.failWith;
      fake.saved.push(p);
      return null;
    },
    async remove() {
      if (fake.failWith) throw fake.failWith;
      return null;
    },
    async list() {
      return stored;
    },
  };
  return fake;
}

beforeEach(() => {
  useAppStore.getState().resetProject();
  useAppStore.getState().setProfiles([...builtinProfiles(), ...builtinLooks()]);
  profileBaselines.clear();
});

describe('built-in layouts', () => {
  it('builds the four starters with their gauges in order', () => {
    const [runner, walker, cyclist, carMoto] = builtinProfiles();
    expect(kinds(runner)).toEqual(['pace', 'distance', 'heartRate', 'cadence', 'elevationGain', 'gpsPath',
      'altitudeVsDistance', 'heartRateZones', 'timeDate', 'staticTitle']);
    expect(kinds(walker)).toEqual(['speedometer', 'distance', 'altitude', 'elevationGain', 'heartRate', 'gpsPathCompass',
      'slope/valueInRange', 'timeDate', 'staticTitle']);
    expect(kinds(cyclist)).toEqual(['speedometer/needleDial', 'power', 'cadence', 'heartRate', 'distance',
      'slope/positiveNegative', 'elevationGain', 'altitudeVsDistance', 'powerZones', 'gpsPath', 'timeDate']);
    expect(kinds(carMoto)).toEqual(['speedometer/glowingDial', 'leanAngle', 'accelLateral', 'accelLongitudinal',
      'frictionCircle', 'gforce', 'gpsPath', 'bearing', 'timeDate']);
    const cadence = runner.gauges[3];
    expect([cadence.title, cadence.value.unit, cadence.layout.z, cadence.style.background]).toEqual(['Cadence', 'spm', 3, null]);
    expect(runner.gauges[0].layout).toMatchObject({ x: 0.03, y: 0.84, w: 0.15, h: 0.11 });
    expect(runner).toMatchObject({ id: 'builtin.runner', name: 'Runner', builtin: true, activity: 'runner',
      frame: { width: 1920, height: 1080, duration: 0, unitSystem: 'metric' } });
  });

  it('builds the ten looks with plates first, locked and named for the look', () => {
    const looks = builtinLooks();
    expect(looks.map((l) => l.name)).toEqual(['Broadcast', 'Swiss', 'Neon', 'Race HUD', 'Journal', 'Cockpit', 'Alpine',
      'Endurance', 'Meridian', 'Vector']);
    const broadcast = looks[0];
    expect(kinds(broadcast)).toEqual(['staticTitle', 'staticTitle', 'staticTitle', 'timeDate', 'gpsPath', 'staticTitle',
      'speedometer', 'heartRate', 'cadence', 'distance', 'altitudeVsDistance']);
    expect(broadcast.gauges.slice(0, 2).map((g) => [g.title, g.layout.locked, g.text, g.showTitle]))
      .toEqual([['Broadcast panel', true, '', false], ['Broadcast panel', true, '', false]]);
    const live = broadcast.gauges[2];
    expect([live.text, live.style.background, live.style.value.color, live.style.cornerRadius])
      .toEqual(['LIVE', { type: 'solid', color: '#f8d62b' }, '#111111', 0]);
    const speed = broadcast.gauges[6];
    expect(speed.style.value).toMatchObject({ family: 'Inter Variable', weight: 800, color: '#f8d62b', size: 0.5 });
    expect(speed.style.value.shadow).toBeUndefined();
    expect(speed.style.label.size).toBeCloseTo(18 / 140, 9);
    expect(speed.style.icon.source).toBe('none');
    expect(speed.style.background).toMatchObject({ type: 'gradient', gradient: { angle: 90, stops: [
      { offset: 0, color: '#f8d62b' }, { offset: 3 / 140, color: '#f8d62b' }, { offset: 3 / 140, color: 'rgba(12,13,16,0)' },
      { offset: 1, color: 'rgba(12,13,16,0)' }] } });
    expect(broadcast.gauges[9].value.decimals).toBe(1);
    const route = broadcast.gauges[4];
    expect([route.value.mapStyle, route.value.gradientField, route.style.mapShape]).toEqual(['none', undefined, 'rect']);

    const neon = looks[2];
    expect(kinds(neon)).toEqual(['speedometer/glowingDial', 'heartRate/powerRing', 'cadence', 'altitudeVsDistance', 'gpsPath']);
    expect(neon.gauges[4].value.mapStyle).toBe('osmDark');
    expect(neon.gauges[2].style.icon).toMatchObject({ source: 'builtin', color: '#3ce5ef' });
    expect(neon.gauges[0].style.cornerRadius).toBeCloseTo(12 / 132, 9);
    expect(looks[4].gauges.find((g) => g.kind === 'speedometer')!.style.value.family).toBe('Georgia');
    for (const look of looks) {
      const plates = look.gauges.filter((g) => g.title === `${look.name} panel`);
      expect(look.gauges.slice(0, plates.length)).toEqual(plates);
      expect(look.gauges.map((g) => g.layout.z)).toEqual(look.gauges.map((_, i) => i));
    }
  });

  it('gives an item with rad 8 on a 352 × 176 box the radius 8 ÷ 88', () => {
    const route = builtinLooks().find((l) => l.name === 'Cockpit')!.gauges.find((g) => g.kind === 'gpsPath')!;
    expect(route.style.cornerRadius).toBeCloseTo(8 / 88, 12);
  });

  it.each([
    ['merges nested groups one level deep', { value: { size: 1, color: 'a' } }, { value: { size: 2 } }, { value: { size: 2, color: 'a' } }],
    ['replaces backgrounds whole', { background: { type: 'solid', color: 'x' } }, { background: { type: 'gradient', gradient: {} } },
      { background: { type: 'gradient', gradient: {} } }],
    ['drops a member set to nothing', { value: { size: 1, shadow: { blur: 1 } } }, { value: { shadow: undefined } }, { value: { size: 1 } }],
    ['replaces plain values', { opacity: 1 }, { opacity: 0.5, align: 'left' }, { opacity: 0.5, align: 'left' }],
  ])('mergeStyle %s', (_, target, patch, expected) => {
    const t = structuredClone(target) as Record<string, unknown>;
    mergeStyle(t, patch as Record<string, unknown>);
    expect(t).toEqual(expected);
  });

  it('starts with the built-ins, then saved layouts neither marked nor named built-in', async () => {
    const list = await loadLayouts(async () => [
      { id: 'user.a', name: 'A', gauges: [] }, { id: 'user.b', builtin: true }, { id: 'builtin.runner', name: 'Fake' }, 7,
    ]);
    expect(list.map((p) => (p as Profile).id).slice(14)).toEqual(['user.a']);
    expect((await loadLayouts(async () => { throw new Error('gone'); })).length).toBe(14);
  });
});

describe('applying', () => {
  it('converts a starter to an imperial project and keeps the profile metric', () => {
    useAppStore.getState().setProject({ unitSystem: 'imperial' });
    const events = vi.spyOn(accountServices, 'trackEvent');
    const runner = useAppStore.getState().profiles.find((p) => p.id === 'builtin.runner')!;
    applyProfileFrom(runner);
    const s = useAppStore.getState();
    expect(s.gauges.find((g) => g.kind === 'distance')!.value.unit).toBe('mi');
    expect(runner.gauges.find((g) => g.kind === 'distance')!.value.unit).toBe('km');
    expect(s.activeProfileId).toBe('builtin.runner');
    expect(events).toHaveBeenCalledWith('profile_applied', { profile: 'builtin.runner', via: 'panel' });
    s.undo();
    expect(useAppStore.getState().gauges).toEqual([]);
    events.mockRestore();
  });

  it('clears Modified once a moved gauge is moved back', () => {
    applyProfileFrom(useAppStore.getState().profiles.find((p) => p.id === 'builtin.look.neon')!);
    const s = useAppStore.getState();
    const first = s.gauges[0];
    expect(isProfileModified(s.activeProfileId, s.gauges)).toBe(false);
    s.setGauges(s.gauges.map((g) => (g === first ? { ...g, layout: { ...g.layout, x: g.layout.x + 0.1 } } : g)));
    expect(isProfileModified(s.activeProfileId, useAppStore.getState().gauges)).toBe(true);
    s.setGauges(useAppStore.getState().gauges.map((g, i) => (i === 0 ? { ...first, sourceId: 'other' } : g)));
    expect(isProfileModified(s.activeProfileId, useAppStore.getState().gauges)).toBe(false);
  });
});

describe('my layouts', () => {
  it('saves the canvas as a new active layout, unchanged until edited', async () => {
    applyProfileFrom(useAppStore.getState().profiles.find((p) => p.id === 'builtin.cyclist')!);
    const commands = fakeCommands();
    expect(await saveLayout('  Sunday ride ', commands)).toEqual({ ok: true, message: 'Saved Sunday ride' });
    const s = useAppStore.getState();
    const saved = commands.saved[0] as Profile;
    expect(saved).toMatchObject({ name: 'Sunday ride', builtin: false, activity: 'cyclist', schemaVersion: 1,
      frame: { width: 1920, height: 1080, duration: 0, unitSystem: 'metric' }, fontPaths: [] });
    expect(saved.id.startsWith('user.')).toBe(true);
    expect(s.activeProfileId).toBe(saved.id);
    expect(isProfileModified(s.activeProfileId, s.gauges)).toBe(false);
  });

  it('duplicates a 90-character name as its first 75 characters and " copy", inheriting the baseline', async () => {
    const name = 'n'.repeat(90);
    const commands = fakeCommands();
    await saveLayout(name.slice(0, 80), commands);
    const original = useAppStore.getState().profiles.at(-1)!;
    const long = { ...original, name };
    const result = await duplicateLayout(long, commands);
    const copy = useAppStore.getState().profiles.at(-1)!;
    expect(copy.name).toBe(`${'n'.repeat(75)} copy`);
    expect(result).toEqual({ ok: true, message: `Saved ${copy.name} to My layouts` });
    expect(useAppStore.getState().activeProfileId).toBe(copy.id);
    expect(profileBaselines.get(copy.id)).toBe(profileBaselines.get(original.id));
  });

  it('deleting the active layout leaves no active layout and keeps the gauges', async () => {
    applyProfileFrom(useAppStore.getState().profiles.find((p) => p.id === 'builtin.walker')!);
    const commands = fakeCommands();
    await saveLayout('Hike', commands);
    const hike = useAppStore.getState().profiles.at(-1)!;
    const gauges = useAppStore.getState().gauges;
    await deleteLayout(hike, commands);
    const s = useAppStore.getState();
    expect(s.activeProfileId).toBeNull();
    expect(s.gauges).toBe(gauges);
    expect(s.profiles.some((p) => p.id === hike.id)).toBe(false);
    expect(profileBaselines.get(hike.id)).toBeUndefined();
  });

  it.each([
    ['save', () => saveLayout('Mine', bad), "Couldn't save \"Mine\""],
    ['duplicate', () => duplicateLayout(layout(), bad), "Couldn't duplicate \"Mine\""],
    ['update', () => updateLayout(layout(), bad), "Couldn't update \"Mine\""],
    ['delete', () => deleteLayout(layout(), bad), "Couldn't delete \"Mine\""],
    ['rename', () => renameLayout(layout(), 'Other', bad), "Couldn't rename \"Mine\""],
  ])('a failed %s shows its title with the native message and leaves the store', async (_, action, title) => {
    const before = useAppStore.getState().profiles;
    expect(await action()).toEqual({ ok: false, title, detail: 'disk full' });
    expect(useAppStore.getState().profiles).toBe(before);
  });

  it('renames the stored file, keeping gauges this version cannot read and their ids', async () => {
    const stored = {
      id: 'user.k1', name: 'Old', builtin: false, schemaVersion: 1,
      gauges: [{ id: 'keep-me', kind: 'speedometer', variant: 'hologram', value: { field: 'speed' } }],
    };
    useAppStore.getState().setProfiles([...useAppStore.getState().profiles, stored]);
    const loaded = useAppStore.getState().profiles.at(-1)!;
    expect(loaded.gauges).toEqual([]);
    const commands = fakeCommands([stored]);
    await renameLayout(loaded, 'New', commands);
    expect(commands.saved).toEqual([{ ...stored, name: 'New' }]);
    expect(useAppStore.getState().profiles.at(-1)!.name).toBe('New');
    expect(await renameLayout(loaded, '  Old ', commands)).toBeNull();
  });
});

const bad = { save: async () => { throw 'disk full'; }, remove: async () => { throw 'disk full'; }, list: async () => [] };
const layout = (): Profile => ({ id: 'user.x', name: 'Mine', builtin: false, gauges: [] });

describe('looks carousel', () => {
  it.each([
    [0, 'perspective(700px) translateZ(0px) rotateY(0deg)', 50, 'brightness(1)'],
    [0.5, 'perspective(700px) translateZ(-45px) rotateY(-25deg)', 45, 'brightness(0.8)'],
    [-2, 'perspective(700px) translateZ(-90px) rotateY(50deg)', 30, 'brightness(0.6)'],
  ])('card at %f from the centre', (t, transform, zIndex, filter) => {
    expect(cardLook(t)).toEqual({ transform, zIndex, filter });
  });

  it('snaps to the nearest card and steps one card after a short drag on the same card', () => {
    expect(nearestCard(130, 500, 10)).toBe(1);
    expect(nearestCard(-50, 500, 10)).toBe(0);
    expect(nearestCard(99999, 500, 10)).toBe(9);
    expect(cardAfterDrag(3, 3, -30, 10)).toBe(4);
    expect(cardAfterDrag(3, 3, 30, 10)).toBe(2);
    expect(cardAfterDrag(3, 3, 20, 10)).toBe(3);
    expect(cardAfterDrag(3, 5, -300, 10)).toBe(5);
    expect(cardAfterDrag(9, 9, -40, 10)).toBe(9);
  });
});
