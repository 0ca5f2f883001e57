// Saving, renaming, duplicating, updating and deleting the user's layouts.
// The store changes only once the native side has written or deleted the file.
import { deleteProfile, listProfiles, saveProfile } from '../../app/commands';
import { useAppStore } from '../../app/store';
import { deepClone } from '../../app/store/jsonData';
import type { Profile, ProfileActivity } from '../../app/store/projectModel';
import { newGaugeId } from '../../gauges/model/gaugeFactory';
import { guessActivity } from '../../telemetry/activity';
import { usedFontPaths } from '../project/fonts';
import { gaugesSnapshot, profileBaselines } from './baselines';

export const MAX_LAYOUT_NAME = 80;
const COPY_NAME_KEEP = 75;

export interface LayoutCommands {
  save(profile: unknown): Promise<unknown>;
  remove(id: string): Promise<unknown>;
  list(): Promise<unknown[]>;
}

export const nativeLayoutCommands: LayoutCommands = {
  save: saveProfile,
  remove: deleteProfile,
  list: () => listProfiles(),
};

export type ActionResult = { ok: true; message: string } | { ok: false; title: string; detail: string };

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const failure = (title: string, error: unknown): ActionResult => ({ ok: false, title, detail: messageOf(error) });

function currentFrame() {
  const s = useAppStore.getState();
  return {
    width: s.project.resolution.width, height: s.project.resolution.height, duration: s.duration,
    unitSystem: s.project.unitSystem,
  };
}

function activityForSave(): ProfileActivity {
  const s = useAppStore.getState();
  const active = s.profiles.find((p) => p.id === s.activeProfileId);
  if (active?.activity && active.activity !== 'custom') return active.activity;
  const track = s.sources[0]?.track;
  return (track && guessActivity(track)?.activity) || 'custom';
}

export const copyName = (name: string) => `${Array.from(name).slice(0, COPY_NAME_KEEP).join('')} copy`;

export async function saveLayout(name: string, commands = nativeLayoutCommands): Promise<ActionResult> {
  const trimmed = name.trim();
  if (!trimmed) return { ok: false, title: 'Give the layout a name', detail: '' };
  const s = useAppStore.getState();
  const gauges = deepClone(s.gauges);
  const profile: Profile = {
    id: `user.${newGaugeId()}`, name: trimmed, builtin: false, activity: activityForSave(), gauges, schemaVersion: 1,
    frame: currentFrame(), fontPaths: usedFontPaths(gauges),
  };
  try {
    await commands.save(profile);
  } catch (error) {
    return failure(`Couldn't save "${trimmed}"`, error);
  }
  const now = useAppStore.getState();
  now.setProfiles([...now.profiles, profile]);
  now.setActiveProfile(profile.id);
  profileBaselines.set(profile.id, gaugesSnapshot(now.gauges));
  return { ok: true, message: `Saved ${trimmed}` };
}

// The file on disk may hold gauges this version could not read; those are
// kept by renaming the stored object, not the store's reading of it.
async function storedCopy(id: string, commands: LayoutCommands): Promise<Record<string, unknown> | null> {
  const list = await commands.list();
  const found = Array.isArray(list)
    ? list.find((p) => !!p && typeof p === 'object' && (p as { id?: unknown }).id === id)
    : undefined;
  return found ? (found as Record<string, unknown>) : null;
}

export async function renameLayout(profile: Profile, name: string, commands = nativeLayoutCommands): Promise<ActionResult | null> {
  const trimmed = name.trim();
  if (!trimmed || trimmed === profile.name) return null;
  try {
    const stored = await storedCopy(profile.id, commands);
    await commands.save({ ...(stored ?? deepClone(profile)), name: trimmed });
  } catch (error) {
    return failure(`Couldn't rename "${profile.name}"`, error);
  }
  const now = useAppStore.getState();
  now.setProfiles(now.profiles.map((p) => (p.id === profile.id ? { ...p, name: trimmed } : p)));
  return { ok: true, message: '' };
}

export async function duplicateLayout(profile: Profile, commands = nativeLayoutCommands): Promise<ActionResult> {
  const copy: Profile = { ...deepClone(profile), id: `user.${newGaugeId()}`, name: copyName(profile.name), builtin: false };
  try {
    await commands.save(copy);
  } catch (error) {
    return failure(`Couldn't duplicate "${profile.name}"`, error);
  }
  const now = useAppStore.getState();
  now.setProfiles([...now.profiles, copy]);
  if (now.activeProfileId === profile.id) {
    now.setActiveProfile(copy.id);
    const baseline = profileBaselines.get(profile.id);
    if (baseline !== undefined) profileBaselines.set(copy.id, baseline);
  }
  return { ok: true, message: `Saved ${copy.name} to My layouts` };
}

export async function deleteLayout(profile: Profile, commands = nativeLayoutCommands): Promise<ActionResult> {
  try {
    await commands.remove(profile.id);
  } catch (error) {
    return failure(`Couldn't delete "${profile.name}"`, error);
  }
  const now = useAppStore.getState();
  now.setProfiles(now.profiles.filter((p) => p.id !== profile.id));
  if (now.activeProfileId === profile.id) now.setActiveProfile(null);
  profileBaselines.delete(profile.id);
  return { ok: true, message: '' };
}

export async function updateLayout(profile: Profile, commands = nativeLayoutCommands): Promise<ActionResult> {
  const s = useAppStore.getState();
  const gauges = deepClone(s.gauges);
  const next: Profile = { ...deepClone(profile), gauges, frame: currentFrame(), fontPaths: usedFontPaths(gauges) };
  try {
    await commands.save(next);
  } catch (error) {
    return failure(`Couldn't update "${profile.name}"`, error);
  }
  const now = useAppStore.getState();
  now.setProfiles(now.profiles.map((p) => (p.id === profile.id ? next : p)));
  profileBaselines.set(profile.id, gaugesSnapshot(now.gauges));
  return { ok: true, message: `Updated ${profile.name}` };
}
