// Custom gauge definitions: declarative drawing operations over bindings,
// checked and normalised. Nothing of a definition ever runs as code.
import { isCssColor } from './fills';
import { type JsonRecord, cutCodePoints, hasOwn, isFiniteNumber, isRecord, own } from './jsonSafety';
import { type Read, readError, readOk } from './presetLimits';

export const SDK_VERSION = 1;
export const MAX_DRAW_OPS = 512;
export const MAX_POLY_POINTS = 1024;
export const MAX_TOTAL_POLY_POINTS = 4096;
export const MAX_CONFIG_ITEMS = 64;
export const MAX_SELECT_OPTIONS = 64;

export const CONFIG_TYPES = ['number', 'color', 'toggle', 'select'] as const;
export const DRAW_OPS = ['rect', 'circle', 'arc', 'line', 'poly', 'text'] as const;
export const EXPRESSION_OPERATORS = ['add', 'sub', 'mul', 'lerp', 'eq'] as const;
export const BINDING_PATHS = [
  'value', 'valueNorm', 'display', 'unit', 'title', 'range.min', 'range.max', 'theme.accent', 'theme.value',
  'theme.label', 'theme.track', 'rect.w', 'rect.h',
] as const;

export interface ConfigOption {
  value: string;
  label: string;
}
export interface ConfigItem {
  type: (typeof CONFIG_TYPES)[number];
  key: string;
  label: string;
  default?: unknown;
  min?: number;
  max?: number;
  step?: number;
  options?: ConfigOption[];
  [member: string]: unknown;
}
export interface CustomGauge {
  sdkVersion: number;
  id: string;
  name: string;
  author?: string;
  version?: string;
  config?: ConfigItem[];
  draw: JsonRecord[];
  [member: string]: unknown;
}

const includes = (list: readonly string[], v: unknown): boolean => typeof v === 'string' && list.includes(v);
const quoted = (v: unknown, max?: number) => `"${max === undefined ? String(v) : cutCodePoints(String(v), max)}"`;

export function isConfigItem(item: unknown): item is ConfigItem {
  if (!isRecord(item) || !includes(CONFIG_TYPES, own(item, 'type'))) return false;
  if (typeof own(item, 'key') !== 'string' || typeof own(item, 'label') !== 'string') return false;
  if (!hasOwn(item, 'options')) return true;
  const options = item.options;
  if (!Array.isArray(options)) return false;
  item.options = options
    .filter((o) => isRecord(o) && typeof own(o, 'value') === 'string' && typeof own(o, 'label') === 'string')
    .slice(0, MAX_SELECT_OPTIONS);
  return true;
}

export function normalizeConfigItem(item: ConfigItem): ConfigItem {
  const given = own(item, 'default');
  switch (item.type) {
    case 'number': {
      const min = own(item, 'min');
      return { ...item, default: isFiniteNumber(given) ? given : isFiniteNumber(min) ? min : 0 };
    }
    case 'color':
      return { ...item, default: typeof given === 'string' && isCssColor(given) ? given : '#ffffff' };
    case 'toggle':
      return { ...item, default: typeof given === 'boolean' ? given : false };
    case 'select': {
      const first = Array.isArray(item.options) && item.options.length > 0 ? item.options[0].value : '';
      return { ...item, default: typeof given === 'string' ? given : first };
    }
  }
}

export function validateBinding(expression: unknown, keys: ReadonlySet<string>): string | null {
  // Lists nest as far as the gauge does (bounded by the importer); walked
  // without recursion all the same.
  const stack: unknown[] = [expression];
  while (stack.length > 0) {
    const e = stack.pop();
    if (typeof e === 'string') {
      if (!e.startsWith('@')) continue;
      const path = e.slice(1);
      const known = includes(BINDING_PATHS, path) || path.startsWith('font.')
        || (path.startsWith('config.') && keys.has(path.slice('config.'.length)));
      if (!known) return `custom gauge uses unknown binding ${quoted(e, 40)}`;
    } else if (Array.isArray(e)) {
      if (!includes(EXPRESSION_OPERATORS, e[0])) return `custom gauge uses unknown operator ${quoted(e[0], 40)}`;
      for (let i = e.length - 1; i >= 1; i -= 1) stack.push(e[i]);
    }
  }
  return null;
}

export function validateCustomGauge(definition: unknown, checkBindings: boolean): Read<CustomGauge> {
  if (!isRecord(definition)) return readError('custom gauge has no definition');
  const sdkVersion = own(definition, 'sdkVersion');
  if (typeof sdkVersion !== 'number') return readError('custom gauge is missing a numeric sdkVersion');
  if (sdkVersion > SDK_VERSION) {
    return readError(`custom gauge needs SDK ${sdkVersion} (this app supports ${SDK_VERSION}). Update Tessaloom.`);
  }
  const draw = own(definition, 'draw');
  if (!Array.isArray(draw)) return readError('custom gauge has no draw ops');
  if (draw.length > MAX_DRAW_OPS) return readError(`custom gauge has ${draw.length} draw ops (max ${MAX_DRAW_OPS})`);
  const rawConfig = own(definition, 'config');
  if (Array.isArray(rawConfig) && rawConfig.length > MAX_CONFIG_ITEMS) {
    return readError(`custom gauge has ${rawConfig.length} settings (max ${MAX_CONFIG_ITEMS})`);
  }

  let config: ConfigItem[] | undefined;
  const keys = new Set<string>();
  if (Array.isArray(rawConfig)) {
    config = [];
    for (const item of rawConfig) {
      if (!isConfigItem(item) || keys.has(item.key)) continue;
      keys.add(item.key);
      config.push(normalizeConfigItem(item));
    }
  }

  let totalPoints = 0;
  for (const op of draw) {
    if (!isRecord(op) || !includes(DRAW_OPS, own(op, 'op'))) {
      return readError(`unknown draw op ${quoted(isRecord(op) ? own(op, 'op') : undefined)}`);
    }
    const points = own(op, 'points');
    if (Array.isArray(points)) {
      if (points.length > MAX_POLY_POINTS) {
        return readError(`custom gauge poly has ${points.length} points (max ${MAX_POLY_POINTS})`);
      }
      totalPoints += points.length;
      if (totalPoints > MAX_TOTAL_POLY_POINTS) {
        return readError(`custom gauge has more than ${MAX_TOTAL_POLY_POINTS} poly points in total`);
      }
    }
    if (!checkBindings) continue;
    for (const [member, expression] of Object.entries(op)) {
      if (member === 'op') continue;
      if (member === 'points' && Array.isArray(expression)) {
        for (const point of expression) {
          if (!Array.isArray(point)) continue;
          for (const element of point) {
            if (!Array.isArray(element)) continue;
            const failure = validateBinding(element, keys);
            if (failure) return readError(failure);
          }
        }
        continue;
      }
      const failure = validateBinding(expression, keys);
      if (failure) return readError(failure);
    }
  }

  const { author, version } = { author: own(definition, 'author'), version: own(definition, 'version') };
  const id = own(definition, 'id');
  const name = own(definition, 'name');
  const out: CustomGauge = {
    ...definition,
    id: typeof id === 'string' ? id : 'custom',
    name: typeof name === 'string' ? name : 'Custom gauge',
    sdkVersion,
    draw: draw as JsonRecord[],
  };
  delete out.author;
  delete out.version;
  delete out.config;
  if (typeof author === 'string') out.author = cutCodePoints(author, 80);
  if (typeof version === 'string') out.version = cutCodePoints(version, 32);
  if (config) out.config = config;
  return readOk(out);
}
