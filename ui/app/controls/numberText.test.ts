import { describe, expect, it } from 'vitest';
import { numberCommit, parseNumberText, stepDecimals, stepNumber } from './numberText';
import { sliderCommitValue, sliderEditText } from './Slider';
import { shownNumber } from './NumberInput';

describe('typed numbers', () => {
  it.each([
    ['1,5', false, 1.5], [' 12 ', false, 12], ['abc', false, undefined], ['', false, undefined], ['Infinity', false, undefined],
    ['4:30', true, 4.5], ['4:75', true, undefined], ['4.5', true, 4.5], ['4:30,5', true, 4.508333], ['4:30', false, undefined],
  ])('%j (pace %s) reads as %s', (text, pace, value) => {
    expect(parseNumberText(text, pace)).toBe(value);
  });

  it.each([
    ['-5', { min: 0 }, { kind: 'value', value: 0 }],
    ['1,5', { min: 0 }, { kind: 'value', value: 1.5 }],
    ['abc', {}, { kind: 'none' }],
    ['  ', { allowEmpty: true }, { kind: 'empty' }],
    ['', {}, { kind: 'none' }],
    ['7', { commitOnBlur: true, current: 7 }, { kind: 'none' }],
    ['99', { max: 10 }, { kind: 'value', value: 10 }],
  ])('committing %j with %j', (text, rules, result) => {
    expect(numberCommit(text, rules)).toEqual(result);
  });

  it('steps with the step precision', () => {
    expect(stepNumber('0.2', 0.2, 0.1, 1, {})).toBe(0.3);
    expect(stepNumber('abc', 5, 1, -1, { min: 5 })).toBe(5);
    expect(stepNumber('', undefined, 0.05, 1, {})).toBe(0.05);
    expect([1, 5, 0.5, 0.1, 0.01, 0.25, 0.0001].map(stepDecimals)).toEqual([0, 0, 1, 1, 2, 1, 3]);
  });

  it('shows numbers rounded and paces as minutes', () => {
    expect(shownNumber(1 / 3)).toBe('0.333');
    expect(shownNumber(undefined)).toBe('');
    expect(shownNumber(4.5, true)).toBe('4:30');
  });

  it('types slider values in shown units', () => {
    expect(sliderEditText(0.5, 0.01, 100)).toBe('50');
    expect(sliderEditText(0.123456, 0.001, 1)).toBe('0.123');
    expect(sliderCommitValue('150', 100, 0, 1)).toBe(1);
    expect(sliderCommitValue('x', 100, 0, 1)).toBeUndefined();
  });
});
