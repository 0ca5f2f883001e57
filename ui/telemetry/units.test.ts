import { describe, expect, it } from 'vitest';
import { convertDecimals, defaultUnitToken, findUnit, fromDisplayUnit, toDisplayUnit, unitsForField } from './units';

describe('unit tables', () => {
  it.each([
    ['speed', 'kmh', 10, 36],
    ['speed', 'minkm', 2.5, 16.666667 / 2.5],
    ['speed', 'minkm', 0, 0],
    ['temp', 'f', 20, 68],
    ['temp', 'f', -40, -40],
    ['gforce', 'ms2', 1, 9.80665],
    ['accelX', 'g', 9.80665, 1],
    ['distance', 'mi', 1000, 0.621371],
  ])('%s in %s of %d', (field, token, base, shown) => {
    expect(toDisplayUnit(base, findUnit(field, token))).toBeCloseTo(shown, 9);
  });

  it('converts back from display units', () => {
    expect(fromDisplayUnit(68, findUnit('temp', 'f'))).toBeCloseTo(20, 12);
    expect(fromDisplayUnit(6.6666668, findUnit('speed', 'minkm'))).toBeCloseTo(2.5, 6);
    expect(fromDisplayUnit(0, findUnit('pace', 'minkm'))).toBe(0);
  });

  it('falls back to the first row or one plain unit', () => {
    expect(findUnit('speed', 'furlong').token).toBe('kmh');
    expect(unitsForField('nonsense')).toEqual([{ token: 'plain', label: '', factor: 1, offset: 0, pace: false }]);
    expect(unitsForField('toString')).toHaveLength(1);
    expect(findUnit('lapTime', 'x').fmt).toBe('lap');
  });

  it.each([
    ['speed', 'metric', 'kmh'], ['speed', 'imperial', 'mph'], ['pace', 'imperial', 'minmi'],
    ['distanceHome', 'metric', 'km'], ['elevLoss', 'imperial', 'ft'], ['verticalSpeed', 'imperial', 'ftmin'],
    ['temp', 'nautical', 'f'], ['accelLateral', 'imperial', 'g'], ['power', 'imperial', 'w'],
    ['hr', 'metric', 'plain'], ['deltaToBest', 'metric', 's'], ['unknown', 'metric', 'plain'],
  ])('default unit of %s in %s is %s', (field, system, token) => {
    expect(defaultUnitToken(field, system)).toBe(token);
  });

  it('keeps the precision when the unit changes', () => {
    expect(convertDecimals(0, findUnit('distance', 'm'), findUnit('distance', 'km'))).toBe(3);
    expect(convertDecimals(2, findUnit('distance', 'km'), findUnit('distance', 'm'))).toBe(0);
    expect(convertDecimals(1, findUnit('speed', 'kmh'), findUnit('speed', 'mph'))).toBe(1);
    expect(convertDecimals(1, findUnit('speed', 'kmh'), findUnit('speed', 'minkm'))).toBe(1);
    expect(convertDecimals(3, findUnit('power', 'w'), findUnit('power', 'kw'))).toBe(4);
  });
});
