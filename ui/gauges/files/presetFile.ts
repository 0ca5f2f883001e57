// Gauge preset, pack and overlay profile files: the reader with its limits
// and messages, and the two writers, which refuse what the reader would.
import { saveProfile } from '../../app/commands';
import type { Frame, Gauge, Profile } from '../../app/store/projectModel';
import { newGaugeId } from '../model/gaugeFactory';
import { type ImportStats, importGauge } from './importGauge';
import { type JsonRecord, cutCodePoints, isRecord, own, wellFormed } from './jsonSafety';
import {
  type ActivityId, MAX_FILE_GAUGES, MAX_NAME_CHARS, MAX_PRESET_FILE_CHARS, PRESET_SCHEMA, type Read,
  isActivityId, readError, readOk,
} from './presetLimits';
import { parseFrame } from './timelineFrame';

export type PresetKind = 'gaugePreset' | 'gaugePack' | 'overlayProfile';
export type PresetRead =
  | { ok: true; kind: PresetKind; gauges: Gauge[]; name: string; droppedImages: number; frame: Frame | undefined }
  | { ok: false; error: string };

const NOT_A_PRESET = 'Not a gauge preset, pack, or overlay profile.';

const tooLarge = (chars: number) => `File is ${(chars / 1_048_576).toFixed(1)} MB (max 8 MB).`;

const LISTS: Readonly<Record<'gaugePack' | 'overlayProfile', { noun: string; name: string }>> = {
  gaugePack: { noun: 'Pack', name: 'pack' },
  overlayProfile: { noun: 'Profile', name: 'profile' },
};

function gaugeCountError(kind: 'gaugePack' | 'overlayProfile', count: number): string | null {
  const { noun } = LISTS[kind];
  if (count === 0) return `${noun} has no gauges.`;
  if (count > MAX_FILE_GAUGES) return `${noun} has ${count} gauges (max ${MAX_FILE_GAUGES}).`;
  return null;
}

interface ReadFile {
  read: PresetRead;
  meta: JsonRecord;
}

function readPresetFile(text: string): ReadFile {
  const fail = (error: string): ReadFile => ({ read: { ok: false, error }, meta: {} });
  if (text.length > MAX_PRESET_FILE_CHARS) return fail(tooLarge(text.length));
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return fail('Not valid JSON.');
  }
  if (!data || typeof data !== 'object') return fail('Empty file.');
  const file = data as JsonRecord;
  const schemaVersion = Array.isArray(file) ? undefined : own(file, 'schemaVersion');
  if (typeof schemaVersion !== 'number') return fail(NOT_A_PRESET);
  if (schemaVersion > PRESET_SCHEMA) return fail(`Unsupported preset version (${schemaVersion}). Update the app.`);

  const kind = own(file, 'kind');
  let rawGauges: unknown[];
  let defaultName: string;
  if (kind === 'gaugePreset') {
    rawGauges = [own(file, 'gauge')];
    defaultName = 'gauge';
  } else if (kind === 'gaugePack' || kind === 'overlayProfile') {
    const list = own(file, 'gauges');
    const count = Array.isArray(list) ? list.length : 0;
    const failure = gaugeCountError(kind, count);
    if (failure) return fail(failure);
    rawGauges = list as unknown[];
    defaultName = LISTS[kind].name;
  } else {
    return fail(NOT_A_PRESET);
  }

  const stats: ImportStats = { droppedImages: 0 };
  const gauges: Gauge[] = [];
  for (const raw of rawGauges) {
    const gauge = importGauge(raw, { mode: 'strict', stats });
    if (!gauge.ok) return fail(gauge.error);
    gauges.push(gauge.value);
  }
  const meta = isRecord(own(file, 'meta')) ? (own(file, 'meta') as JsonRecord) : {};
  const given = own(meta, 'name');
  const trimmed = typeof given === 'string' ? cutCodePoints(wellFormed(given.trim()), MAX_NAME_CHARS) : '';
  return {
    read: { ok: true, kind, gauges, name: trimmed || defaultName, droppedImages: stats.droppedImages, frame: parseFrame(own(file, 'frame')) },
    meta,
  };
}

export function parsePresetFile(text: string): PresetRead {
  return readPresetFile(text).read;
}

export function withoutId(gauge: Gauge): Omit<Gauge, 'id'> {
  const { id: _id, ...rest } = gauge;
  return rest;
}

export function gaugePresetJson(gauge: Gauge, frame: Frame): Read<string> {
  const text = JSON.stringify({
    schemaVersion: PRESET_SCHEMA,
    kind: 'gaugePreset',
    meta: { name: gauge.title || gauge.kind },
    gauge: withoutId(gauge),
    frame,
  }, null, 2);
  return text.length > MAX_PRESET_FILE_CHARS ? readError(tooLarge(text.length)) : readOk(text);
}

export interface ProfileFileMeta {
  author: string;
  description: string;
  activity: ActivityId;
}

export interface OverlayProfileFile {
  schemaVersion: number;
  kind: 'overlayProfile';
  meta: { name: string } & ProfileFileMeta;
  gauges: Omit<Gauge, 'id'>[];
  frame: Frame | undefined;
}

export function overlayProfileFile(profile: Profile, meta: ProfileFileMeta): Read<OverlayProfileFile> {
  const gauges = Array.isArray(profile.gauges) ? profile.gauges : [];
  const failure = gaugeCountError('overlayProfile', gauges.length);
  if (failure) return readError(failure);
  const file: OverlayProfileFile = {
    schemaVersion: PRESET_SCHEMA,
    kind: 'overlayProfile',
    meta: { name: profile.name, author: meta.author, description: meta.description, activity: meta.activity },
    gauges: gauges.map(withoutId),
    frame: profile.frame,
  };
  const chars = JSON.stringify(file).length;
  return chars > MAX_PRESET_FILE_CHARS ? readError(tooLarge(chars)) : readOk(file);
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export async function importProfileFile(text: string): Promise<Read<Profile>> {
  const { read, meta } = readPresetFile(text);
  if (!read.ok) return readError(read.error);
  if (read.kind !== 'overlayProfile') return readError('Not an overlay profile.');
  const activity = own(meta, 'activity');
  const profile: Profile = {
    id: `user.${newGaugeId()}`,
    name: read.name,
    builtin: false,
    activity: isActivityId(activity) ? activity : 'carMoto',
    gauges: read.gauges,
    schemaVersion: PRESET_SCHEMA,
    ...(read.frame ? { frame: read.frame } : {}),
  };
  try {
    await saveProfile(profile);
  } catch (error) {
    return readError(messageOf(error));
  }
  return readOk(profile);
}
