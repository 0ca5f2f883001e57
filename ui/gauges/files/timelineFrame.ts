// Timelines, frames and value responses read from files.
import {
  type Channel, type Clip, DEFAULT_RESPONSE, type Frame, type Keyframe, type Response, type Timeline,
} from '../../app/store/projectModel';
import { newId } from '../../app/store/jsonData';
import { isFiniteNumber, isRecord, own } from './jsonSafety';
import { KEYFRAME_EASES, RESPONSE_TYPES } from './presetLimits';

export function parseFrame(frame: unknown): Frame | undefined {
  if (!isRecord(frame)) return undefined;
  const width = own(frame, 'width');
  const height = own(frame, 'height');
  if (!isFiniteNumber(width) || !(width > 0) || !isFiniteNumber(height) || !(height > 0)) return undefined;
  const duration = own(frame, 'duration');
  const unitSystem = own(frame, 'unitSystem');
  return {
    width,
    height,
    duration: isFiniteNumber(duration) && duration > 0 ? duration : 0,
    ...(unitSystem === 'metric' || unitSystem === 'imperial' ? { unitSystem } : {}),
  };
}

export function normalizeResponse(response: unknown): Response {
  const r = isRecord(response) ? response : {};
  const type = own(r, 'type');
  const number = (key: 'responseSec' | 'springFreq' | 'springDamping' | 'motionBlur') => {
    const v = own(r, key);
    return isFiniteNumber(v) ? v : DEFAULT_RESPONSE[key];
  };
  return {
    ...r,
    type: typeof type === 'string' && RESPONSE_TYPES.has(type) ? (type as Response['type']) : DEFAULT_RESPONSE.type,
    responseSec: number('responseSec'),
    springFreq: number('springFreq'),
    springDamping: number('springDamping'),
    motion: own(r, 'motion') === true,
    motionBlur: number('motionBlur'),
  };
}

function parseKey(raw: unknown, kind: Channel['kind']): Keyframe | null {
  if (!isRecord(raw)) return null;
  const t = own(raw, 't');
  if (!isFiniteNumber(t)) return null;
  const color = own(raw, 'color');
  const v = own(raw, 'v');
  if (kind === 'color' ? typeof color !== 'string' : !isFiniteNumber(v)) return null;
  const ease = own(raw, 'ease');
  const bezier = own(raw, 'bezier');
  const key: Keyframe = { ...raw, id: newId('kf'), t, ease: typeof ease === 'string' && KEYFRAME_EASES.has(ease) ? ease : 'linear' };
  delete key.bezier;
  if (Array.isArray(bezier) && bezier.length === 4 && bezier.every(isFiniteNumber)) {
    key.bezier = bezier as [number, number, number, number];
  }
  return key;
}

function parseChannel(raw: unknown): Channel | null {
  if (!isRecord(raw)) return null;
  const keys = own(raw, 'keys');
  if (!Array.isArray(keys)) return null;
  const kind: Channel['kind'] = own(raw, 'kind') === 'color' ? 'color' : 'scalar';
  return {
    ...raw,
    kind,
    enabled: own(raw, 'enabled') !== false,
    keys: keys.map((k) => parseKey(k, kind)).filter((k): k is Keyframe => k !== null),
  };
}

function parseClip(raw: unknown): Clip | null {
  if (!isRecord(raw)) return null;
  const start = own(raw, 'start');
  const end = own(raw, 'end');
  if (!isFiniteNumber(start) || !isFiniteNumber(end) || !(end > start)) return null;
  const rawChannels = own(raw, 'channels');
  const channels: Record<string, Channel> = {};
  if (isRecord(rawChannels)) {
    for (const [name, channel] of Object.entries(rawChannels)) {
      const parsed = parseChannel(channel);
      if (parsed) channels[name] = parsed;
    }
  }
  return { ...raw, id: newId('clip'), start, end, channels } as Clip;
}

export function parseTimeline(timeline: unknown): Timeline | undefined {
  if (!isRecord(timeline)) return undefined;
  const clips = own(timeline, 'clips');
  if (!Array.isArray(clips)) return undefined;
  return {
    ...timeline,
    enabled: own(timeline, 'enabled') !== false,
    clips: clips.map(parseClip).filter((c): c is Clip => c !== null),
  };
}
