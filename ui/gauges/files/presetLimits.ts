// The vocabulary and limits of gauge preset, pack and profile files.

export const PRESET_SCHEMA = 1;
export const MAX_PRESET_FILE_CHARS = 8 * 1_048_576;
export const MAX_FILE_GAUGES = 200;
export const MAX_IMAGE_CHARS = 3 * 1_048_576;
export const MAX_NESTING = 64;
export const MAX_NAME_CHARS = 80;

export const PROFILE_ACTIVITIES = ['walker', 'runner', 'cyclist', 'carMoto'] as const;
export type ActivityId = (typeof PROFILE_ACTIVITIES)[number];
export const ACTIVITY_LABELS: Readonly<Record<ActivityId, string>> = {
  walker: 'Walking / Hiking',
  runner: 'Running',
  cyclist: 'Cycling',
  carMoto: 'Driving (car / moto)',
};

export const MAP_STYLES: ReadonlySet<string> = new Set(['none', 'osm', 'osmDark', 'osmLight', 'cartoDark', 'cartoLight', 'satellite']);
export const GRADIENT_FIELDS: ReadonlySet<string> = new Set(['speed', 'ele', 'none']);
export const RESPONSE_TYPES: ReadonlySet<string> = new Set(['none', 'smooth', 'spring']);
export const KEYFRAME_EASES: ReadonlySet<string> = new Set(['hold', 'linear', 'easeIn', 'easeOut', 'easeInOut', 'bezier']);

export function isActivityId(v: unknown): v is ActivityId {
  return typeof v === 'string' && (PROFILE_ACTIVITIES as readonly string[]).includes(v);
}

export type Read<T> = { ok: true; value: T } | { ok: false; error: string };
export const readOk = <T>(value: T): Read<T> => ({ ok: true, value });
export const readError = <T>(error: string): Read<T> => ({ ok: false, error });
