import { describe, expect, it } from 'vitest';
import { isConfigItem, normalizeConfigItem, validateBinding, validateCustomGauge } from './customGauge';
import { importGauge } from './importGauge';
import { fileGauge } from './testGauges';

const rect = (patch: Record<string, unknown> = {}) => ({ op: 'rect', x: 0, y: 0, w: '@rect.w', h: 10, ...patch });
const poly = (points: number) => ({ op: 'poly', points: Array.from({ length: points }, (_, i) => [i, ['mul', '@valueNorm', i]]) });
const definition = (patch: Record<string, unknown> = {}) => ({ sdkVersion: 1, draw: [rect()], ...patch });

const errorOf = (def: unknown, checkBindings = true) => {
  const read = validateCustomGauge(def, checkBindings);
  return read.ok ? '<ok>' : read.error;
};

describe('validateCustomGauge', () => {
  it('applies its checks in order with their messages', () => {
    const cases: Array<[unknown, string]> = [
      ['rect', 'custom gauge has no definition'],
      [{ draw: [] }, 'custom gauge is missing a numeric sdkVersion'],
      [definition({ sdkVersion: '1' }), 'custom gauge is missing a numeric sdkVersion'],
      [definition({ sdkVersion: 2 }), 'custom gauge needs SDK 2 (this app supports 1). Update Tessaloom.'],
      [definition({ draw: {} }), 'custom gauge has no draw ops'],
      [definition({ draw: Array.from({ length: 512 }, () => rect()) }), '<ok>'],
      [definition({ draw: Array.from({ length: 513 }, () => rect()) }), 'custom gauge has 513 draw ops (max 512)'],
      [definition({ config: Array.from({ length: 65 }, () => ({})) }), 'custom gauge has 65 settings (max 64)'],
      [definition({ draw: [{ op: 'ellipse' }] }), 'unknown draw op "ellipse"'],
      [definition({ draw: [7] }), 'unknown draw op "undefined"'],
      [definition({ draw: [{ op: 'constructor' }] }), 'unknown draw op "constructor"'],
      [definition({ draw: [poly(1025)] }), 'custom gauge poly has 1025 points (max 1024)'],
      [definition({ draw: [poly(1024), poly(1024)] }), '<ok>'],
      [definition({ draw: Array.from({ length: 5 }, () => poly(1024)) }), 'custom gauge has more than 4096 poly points in total'],
      [definition({ draw: [rect({ fill: '@speed' })] }), 'custom gauge uses unknown binding "@speed"'],
      [definition({ draw: [rect({ x: ['pow', 2, 3] })] }), 'custom gauge uses unknown operator "pow"'],
      [definition({ draw: [rect({ x: ['add', '@value', ['mul', '@valueNorm', 10]], fill: '@theme.track', size: '@font.family', h: '@range.max' })] }), '<ok>'],
      [definition({ draw: [rect({ w: '@config.size' })] }), 'custom gauge uses unknown binding "@config.size"'],
      [definition({ draw: [rect({ w: '@config.size' })], config: [{ type: 'number', key: 'size', label: 'Size' }] }), '<ok>'],
      [definition({ draw: [rect({ w: '@config.size' })], config: [{ type: 'slider', key: 'size', label: 'Size' }] }), 'custom gauge uses unknown binding "@config.size"'],
      [definition({ draw: [rect({ w: '@config.constructor' })] }), 'custom gauge uses unknown binding "@config.constructor"'],
      [definition({ draw: [rect({ x: `@${'x'.repeat(38)}\u{1F6B4}tail` })] }), `custom gauge uses unknown binding "@${'x'.repeat(38)}\u{1F6B4}"`],
      [definition({ draw: [{ op: 'poly', points: [['@bogus', ['add', '@valueNorm']]] }] }), '<ok>'],
      [definition({ draw: [{ op: 'poly', points: [[0, ['sub', '@bogus']]] }] }), 'custom gauge uses unknown binding "@bogus"'],
    ];
    for (const [def, expected] of cases) expect(errorOf(def), JSON.stringify(def).slice(0, 100)).toBe(expected);
  });

  it('checks no bindings when asked not to, but keeps the limits', () => {
    expect(errorOf(definition({ draw: [rect({ fill: '@speed', x: ['pow'] })] }), false)).toBe('<ok>');
    expect(errorOf(definition({ draw: [poly(1025)] }), false)).toBe('custom gauge poly has 1025 points (max 1024)');
    const gauge = fileGauge({ variant: 'custom', custom: definition({ draw: [rect({ fill: '@speed' })] }) });
    expect(importGauge(gauge, { mode: 'lenient' }).ok).toBe(true);
    expect(importGauge(gauge, { mode: 'strict' })).toEqual({ ok: false, error: 'custom gauge uses unknown binding "@speed"' });
  });

  it('normalises the definition and its settings', () => {
    const read = validateCustomGauge(definition({
      id: 7, author: 'a'.repeat(100), version: 'v'.repeat(40), extra: { kept: true },
      config: [
        { type: 'color', key: 'color', label: 'First', default: '#f00' },
        { type: 'color', key: 'color', label: 'Second' },
        { type: 'slider', key: 'size', label: 'Size' },
        { type: 'number', key: 'n', label: 'N', min: 5 },
        { type: 'select', key: 's', label: 'S', default: 3, options: [{ value: 'a', label: 'A' }, { value: 1 }] },
        { type: 'toggle', key: 't', label: 'T', default: 'yes' },
        { type: 'select', key: 'bad', label: 'B', options: 'a,b' },
      ],
    }), true);
    expect(read.ok).toBe(true);
    if (!read.ok) return;
    const g = read.value;
    expect([g.id, g.name, g.author?.length, g.version?.length, g.extra]).toEqual(['custom', 'Custom gauge', 80, 32, { kept: true }]);
    expect(g.config?.map((c) => [c.key, c.label, c.default])).toEqual([
      ['color', 'First', '#f00'], ['n', 'N', 5], ['s', 'S', 'a'], ['t', 'T', false],
    ]);
    expect(g.config?.[2].options).toEqual([{ value: 'a', label: 'A' }]);
    const noList = validateCustomGauge(definition({ config: 'none' }), true);
    expect(noList.ok && 'config' in noList.value).toBe(false);
  });

  it('settings helpers on their own', () => {
    const select = { type: 'select', key: 'k', label: 'L', options: Array.from({ length: 70 }, (_, i) => ({ value: `${i}`, label: `${i}` })) };
    expect(isConfigItem(select)).toBe(true);
    expect(select.options).toHaveLength(64);
    expect(isConfigItem({ type: 'number', key: 'k' })).toBe(false);
    expect(normalizeConfigItem({ type: 'number', key: 'k', label: 'L', default: Infinity })).toMatchObject({ default: 0 });
    expect(normalizeConfigItem({ type: 'select', key: 'k', label: 'L' })).toMatchObject({ default: '' });
    expect(validateBinding(['eq', ['lerp', '@config.k', 1]], new Set(['k']))).toBeNull();
    expect(validateBinding([['add']], new Set())).toBe('custom gauge uses unknown operator "add"');
  });
});
