// The project settings record read from outside input, and the frame sizes,
// frame rates and portrait safe zones the editor offers.
import {
  DEFAULT_GAUGE_DEFAULTS, DEFAULT_LOOK, DEFAULT_RESPONSE, type GaugeDefaults, type Look, type ProjectSettings,
  type Resolution, type Response, newProjectSettings,
} from '../../app/store';

export const NOT_A_PROJECT = 'not a Tessaloom project file';

export const SOCIAL_FRAMES = [
  { width: 1080, height: 1920, label: '9:16 Reels' },
  { width: 1080, height: 1350, label: '4:5 Feed' },
  { width: 1080, height: 1080, label: '1:1 Square' },
] as const;

export interface FrameSizeOption {
  value: string;
  label: string;
  width: number;
  height: number;
}

const frame = (width: number, height: number, label: string): FrameSizeOption => ({
  value: `${width}x${height}`, label, width, height,
});

export const FRAME_SIZE_OPTIONS: readonly FrameSizeOption[] = [
  frame(1920, 1080, '1920×1080 · 1080p'),
  ...SOCIAL_FRAMES.map((f) => frame(f.width, f.height, `${f.width}×${f.height} · ${f.label}`)),
  frame(2560, 1440, '2560×1440 · 1440p'),
  frame(1280, 720, '1280×720 · 720p'),
  frame(2704, 1520, '2704×1520 · 2.7K'),
  frame(3840, 2160, '3840×2160 · 4K'),
  frame(2160, 3840, '2160×3840 · 4K vertical'),
];

export const STANDARD_FRAME_RATES: readonly number[] = [23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88, 120, 240];

export const SOCIAL_SAFE_ZONE = { top: 0.14, bottom: 0.2, right: 0.12 } as const;

export function isVertical916(width: number, height: number): boolean {
  return width > 0 && Math.abs(height / width - 16 / 9) < 0.02;
}

export function defaultGuides(width: number, height: number): { x: number[]; y: number[] } {
  if (!isVertical916(width, height)) return { x: [], y: [] };
  return { x: [1 - SOCIAL_SAFE_ZONE.right], y: [SOCIAL_SAFE_ZONE.top, 1 - SOCIAL_SAFE_ZONE.bottom] };
}

// The nearest standard rate (the earlier on a tie), kept only within 1 %.
export function snapFrameRate(probed: number): number | null {
  if (!Number.isFinite(probed) || probed <= 0) return null;
  let best = STANDARD_FRAME_RATES[0];
  for (const rate of STANDARD_FRAME_RATES) if (Math.abs(rate - probed) < Math.abs(best - probed)) best = rate;
  return Math.abs(best / probed - 1) < 0.01 ? best : null;
}

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);
const finiteIn = (v: unknown, lo: number, hi: number): v is number =>
  typeof v === 'number' && Number.isFinite(v) && v >= lo && v <= hi;

// Every member of the default record, replaced by the file's value when that
// has the same type and is not an object; members the default lacks are dropped.
function mergeFlat<T extends object>(defaults: T, value: unknown): T {
  const out = { ...defaults } as Record<string, unknown>;
  if (!isObject(value)) return out as T;
  for (const [key, fallback] of Object.entries(defaults)) {
    const given = value[key];
    if (given === undefined || typeof given !== typeof fallback || typeof fallback === 'object') continue;
    if (typeof given === 'number' && !Number.isFinite(given)) continue;
    out[key] = given;
  }
  return out as T;
}

const RESPONSE_TYPES: ReadonlySet<string> = new Set(['none', 'smooth', 'spring']);

export function normalizeResponse(value: unknown): Response {
  const merged = mergeFlat(DEFAULT_RESPONSE, value);
  if (!RESPONSE_TYPES.has(merged.type)) merged.type = DEFAULT_RESPONSE.type;
  merged.responseSec = Math.min(2, Math.max(0.05, merged.responseSec));
  merged.springFreq = Math.min(6, Math.max(0.3, merged.springFreq));
  merged.springDamping = Math.min(1, Math.max(0.05, merged.springDamping));
  merged.motionBlur = Math.min(1, Math.max(0, merged.motionBlur));
  return merged;
}

function resolutionOf(value: unknown): Resolution {
  const fallback = newProjectSettings().resolution;
  if (!isObject(value)) return fallback;
  const { width, height } = value;
  const valid = (n: unknown) => typeof n === 'number' && Number.isInteger(n) && n >= 16 && n <= 16384;
  return valid(width) && valid(height) ? { width: width as number, height: height as number } : fallback;
}

function fractions(list: unknown): number[] {
  return Array.isArray(list) ? list.filter((n): n is number => finiteIn(n, 0, 1)) : [];
}

export function parseProjectSettings(value: unknown): ProjectSettings {
  if (!isObject(value)) throw new Error(NOT_A_PROJECT);
  const base = newProjectSettings();
  const out: ProjectSettings = {
    ...base,
    name: typeof value.name === 'string' ? value.name : base.name,
    resolution: resolutionOf(value.resolution),
    fps: finiteIn(value.fps, 1, 240) ? value.fps : 30,
    unitSystem: value.unitSystem === 'imperial' ? 'imperial' : 'metric',
    look: mergeFlat<Look>(DEFAULT_LOOK, value.look),
  };
  const defaults = mergeFlat<GaugeDefaults>(DEFAULT_GAUGE_DEFAULTS, value.defaults);
  defaults.animation = normalizeResponse(isObject(value.defaults) ? value.defaults.animation : undefined);
  out.defaults = defaults;
  if (typeof value.videoPath === 'string' && value.videoPath !== '') out.videoPath = value.videoPath;
  if (finiteIn(value.inPoint, 0, Infinity)) out.inPoint = value.inPoint;
  if (finiteIn(value.outPoint, 0, Infinity)) out.outPoint = value.outPoint;
  if (typeof value.basedOnProfileId === 'string') out.basedOnProfileId = value.basedOnProfileId;
  if (isObject(value.guides)) out.guides = { x: fractions(value.guides.x), y: fractions(value.guides.y) };
  if (Array.isArray(value.fontPaths)) out.fontPaths = value.fontPaths.filter((p): p is string => typeof p === 'string');
  return out;
}
