import { beforeAll, describe, expect, it } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { frame, pixel, useNodeCanvas } from '../render/testing';
import { makeTrack, series } from '../../telemetry/testTracks';
import { drawCustom } from './custom';
import { type Bindings, evalNumber, evalText } from './customEval';
import { envWith, gaugeAt, recordTexts } from './testGauges';

beforeAll(useNodeCanvas);

const context: Bindings = {
  value: 12.5,
  display: '12.5',
  blank: '',
  spaces: '   ',
  config: { on: 0, mode: 'fast', size: 3, flag: true },
  range: { min: 0, max: 40 },
};

function nested(depth: number): unknown {
  let e: unknown = 1;
  for (let i = 0; i < depth; i++) e = ['add', e, 1];
  return e;
}

describe('evalNumber and evalText', () => {
  it.each([
    ['a number', 7, 7],
    ['a binding', '@value', 12.5],
    ['a nested binding', '@range.max', 40],
    ['a numeric text', ' 3.5 ', 3.5],
    ['a blank text', '', -1],
    ['a text of spaces', '   ', -1],
    ['a blank binding', '@blank', -1],
    ['a word', 'fast', -1],
    ['a missing binding', '@nothing.here', -1],
    ['a step into a number', '@value.x', -1],
    ['an inherited member', '@config.constructor', -1],
    ['an inherited member of the root', '@toString', -1],
    ['add', ['add', '@value', 2.5], 15],
    ['sub', ['sub', 10, '@config.size'], 7],
    ['mul', ['mul', '@range.max', 0.5], 20],
    ['lerp at a clamped t', ['lerp', 0, 10, 2], 10],
    ['lerp without t', ['lerp', 4, 10], 4],
    ['eq of a binding and a literal text', ['eq', '@config.mode', 'fast'], 1],
    ['eq of a number binding and its text', ['eq', '@config.size', '3'], 1],
    ['eq of a toggle and its text', ['eq', '@config.flag', 'true'], 1],
    ['eq that differs', ['eq', '@config.mode', 'slow'], 0],
    ['eq of two lists', ['eq', ['add', 1, 1], ['mul', 1, 2]], 1],
    ['an unknown operator', ['pow', 2, 3], -1],
    ['a list without operator', [1, 2], -1],
    ['an object', { op: 'add' }, -1],
    ['null', null, -1],
    ['32 levels', nested(32), 33],
    ['33 levels: the innermost gives the fallback', nested(33), -1 + 32],
  ])('%s', (_what, expression, expected) => {
    expect(evalNumber(expression, context, -1)).toBe(expected);
  });

  it('gives the fallback at the 33rd level only', () => {
    // 32 nested lists evaluate fully; one more and the innermost gives the fallback.
    expect(evalNumber(nested(32), context, 0)).toBe(33);
    expect(evalNumber(nested(33), context, 0)).toBe(32);
    expect(evalNumber(nested(33), context, 100)).toBe(132);
  });

  it.each([
    ['@display', '12.5'],
    ['@config.mode', 'fast'],
    ['@missing', 'fallback'],
    ['plain', 'plain'],
    [42, '42'],
    [null, 'fallback'],
  ])('evalText(%j) is %s', (expression, expected) => {
    expect(evalText(expression, context, 'fallback')).toBe(expected);
  });
});

const W = 400;
const H = 300;

function customGauge(draw: unknown[], config: Record<string, unknown> = {}, items: unknown[] = []): Gauge {
  const g = gaugeAt('custom', 'custom', { x: 100, y: 100, w: 200, h: 100 }, W, H);
  g.custom = { sdkVersion: 1, config: items, draw };
  g.config = config;
  g.style.background = null;
  return g;
}

function render(g: Gauge) {
  const ctx = frame(W, H);
  const track = makeTrack(series(11, 1, () => ({ speed: 5 })));
  const texts = recordTexts(() => drawCustom(ctx, g, envWith(track, 5, W, H, { px: 1 })));
  return { ctx, texts };
}

describe('custom operations', () => {
  it.each([
    ['a rect without w and h covers the gauge', [{ op: 'rect', fill: '#ff0000' }], [[101, 101], [299, 199]], [[99, 150], [301, 150]]],
    ['a circle', [{ op: 'circle', cx: 0.5, cy: 0.5, r: 0.2, fill: '#ff0000' }], [[200, 150]], [[120, 110]]],
    ['a line is stroked only', [{ op: 'line', x1: 0, y1: 0.5, x2: 1, y2: 0.5, stroke: '#ff0000', fill: '#ff0000', lineWidth: 0.1 }], [[200, 150]], [[200, 110]]],
    ['a closed poly', [{ op: 'poly', points: [[0, 0], [1, 0], [0, 1]], fill: '#ff0000' }], [[120, 110]], [[290, 190]]],
    ['an empty poly draws nothing', [{ op: 'poly', points: [], fill: '#ff0000' }], [], [[200, 150]]],
    ['an invalid colour fills nothing', [{ op: 'rect', fill: '#ff0000', w: 0.1 }, { op: 'rect', fill: 'not a colour', x: 0.5, w: 0.5 }], [[105, 150]], [[250, 150]]],
    ['a hidden operation is skipped', [{ op: 'rect', fill: '#ff0000', visible: '@config.on' }], [], [[200, 150]]],
    ['an unknown operation is skipped', [{ op: 'ellipse', fill: '#ff0000' }, 7, null, { op: 'rect', fill: '#ff0000', w: 0.1 }], [[105, 150]], [[200, 150]]],
    ['drawing may reach half a gauge outside', [{ op: 'rect', x: -1, y: -1, w: 3, h: 3, fill: '#ff0000' }], [[1, 51], [399, 249]], [[0, 20], [350, 280]]],
  ])('%s', (_what, draw, inked, empty) => {
    const { ctx } = render(customGauge(draw as unknown[], { on: 0 }));
    for (const [x, y] of inked as number[][]) expect(pixel(ctx, x, y)[3]).toBeGreaterThan(200);
    for (const [x, y] of empty as number[][]) expect(pixel(ctx, x, y)[3]).toBe(0);
  });

  it('draws texts bound to the reading and the configuration, cut to 256 characters', () => {
    const { texts } = render(customGauge([
      { op: 'text', value: '@display', x: 0.5, y: 0.5, align: 'center' },
      { op: 'text', value: '@config.label', color: '@config.tint', weight: 'heavy' },
      { op: 'text', value: 'x'.repeat(300) },
      { op: 'text', value: '@unit', visible: ['eq', '@config.mode', 'fast'] },
    ], { mode: 'fast' }, [
      { type: 'color', key: 'tint', label: 'Tint', default: '#22d3ee' },
      { type: 'select', key: 'label', label: 'Label', default: 'HELLO', options: [] },
    ]));
    expect(texts.map((t) => t.text.slice(0, 10))).toEqual(['18.0', 'HELLO', 'x'.repeat(10), 'km/h']);
    expect(texts[1].color).toBe('#22d3ee');
    expect(texts[2].text.length).toBe(256);
  });

  it('draws nothing without a definition', () => {
    const g = customGauge([]);
    g.custom = undefined;
    const { ctx } = render(g);
    expect(ctx.getImageData(0, 0, W, H).data.every((v) => v === 0)).toBe(true);
  });
});
