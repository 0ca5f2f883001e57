import { describe, expect, it } from 'vitest';
import { addGradientStop, alphaOf, gradientCss, hex6Of, mixColors, withAlpha } from './colors';
import { colorFieldText, typedColor } from './ColorInput';
import { fillOfKind } from './FillInput';
import { layoutOptions } from './Select';
import { segmentName } from './SegmentedControl';

describe('colour texts', () => {
  it.each([
    [withAlpha('#ff8000', 1), '#ff8000'], [withAlpha('#ff8000', 0.5), '#ff800080'], [withAlpha('#ff8000cc', -1), '#ff800000'],
    [hex6Of('#abc'), '#aabbcc'], [hex6Of('#11223344'), '#112233'], [hex6Of('rgb(255, 0, 16)'), '#ff0010'], [hex6Of('teal'), '#ffffff'],
    [mixColors('#000000', '#ffffff', 0.5), '#808080'], [mixColors('#00000000', '#ff0000', 0.5), '#80000080'],
  ])('%s is %s', (actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('reads alpha from eight-digit and rgba forms', () => {
    expect(alphaOf('#ffffff80')).toBeCloseTo(128 / 255);
    expect(alphaOf('rgba(1, 2, 3, 0.25)')).toBe(0.25);
    expect(alphaOf('rgba(1, 2, 3, 7)')).toBe(1);
    expect(alphaOf('#fff')).toBe(1);
  });

  it('shows colours as upper-case hexadecimal', () => {
    expect(colorFieldText('#ff800080', true)).toBe('#FF8000');
    expect(colorFieldText('#ff800080', false)).toBe('#FF800080');
    expect(colorFieldText('#ff8000', false)).toBe('#FF8000');
  });

  it('applies a typed short hexadecimal colour only when the field is left', () => {
    expect(typedColor('#abc', 1, false)).toBeNull();
    expect(typedColor('#abc', 1, true)).toBe('#aabbcc');
    expect(typedColor('#aabbcc', 0.5, false)).toBe('#aabbcc80');
    expect(typedColor('#aabbcc40', 0.5, false)).toBe('#aabbcc40');
    expect(typedColor('#zzz', 1, true)).toBeNull();
  });
});

describe('gradients and fills', () => {
  it('writes CSS gradients with sorted stops', () => {
    const stops = [{ offset: 1, color: '#fff' }, { offset: 0, color: '#000' }];
    expect(gradientCss({ kind: 'linear', angle: 0, stops })).toBe('linear-gradient(90deg, #000 0%, #fff 100%)');
    expect(gradientCss({ kind: 'radial', stops })).toBe('radial-gradient(circle, #000 0%, #fff 100%)');
  });

  it('adds a stop in the middle of the widest gap', () => {
    const two = addGradientStop({ kind: 'linear', stops: [{ offset: 0, color: '#000000' }, { offset: 1, color: '#ffffff' }] });
    expect(two.stops).toEqual([
      { offset: 0, color: '#000000' }, { offset: 0.5, color: '#808080' }, { offset: 1, color: '#ffffff' },
    ]);
    const three = addGradientStop({ kind: 'linear', stops: [...two.stops.slice(0, 2), { offset: 0.6, color: '#ffffff' }] });
    expect(three.stops.map((s) => s.offset)).toEqual([0, 0.25, 0.5, 0.6]);
  });

  it('switches between solid and gradient fills', () => {
    const g = fillOfKind({ type: 'solid', color: '#123456' }, 'gradient');
    expect(g).toEqual({ type: 'gradient', gradient: { kind: 'linear', angle: 0, stops: [
      { offset: 0, color: '#123456' }, { offset: 1, color: '#e5534b' },
    ] } });
    expect(fillOfKind(g, 'solid')).toEqual({ type: 'solid', color: '#123456' });
    expect(fillOfKind({ type: 'gradient', gradient: { kind: 'radial', stops: [] } }, 'solid')).toEqual({ type: 'solid', color: '#ff7e33' });
  });
});

describe('choices', () => {
  it('groups options and keeps a value missing from them', () => {
    const layout = layoutOptions('gone', [
      { value: 'a', label: 'A', group: 'G1' }, { value: 'b', label: 'B' }, { value: 'c', label: 'C', group: 'G2' },
      { value: 'd', label: 'D', group: 'G1' },
    ]);
    expect(layout.loose.map((o) => o.value)).toEqual(['b']);
    expect(layout.groups.map((g) => [g.name, g.options.map((o) => o.value)])).toEqual([['G1', ['a', 'd']], ['G2', ['c']]]);
    expect(layout.missing).toBe('gone');
  });

  it.each([
    ['Left', undefined, 'Left'], ['Left', 'Align left', 'Left: Align left'], ['Solid', 'solid', 'solid'],
  ])('segment %s titled %s is named %s', (label, title, name) => {
    expect(segmentName(label, title)).toBe(name);
  });
});
