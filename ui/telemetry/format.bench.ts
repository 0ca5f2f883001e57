import { bench, describe } from 'vitest';
import { formatLapTime, formatValue } from './format';
import { findUnit, toDisplayUnit } from './units';

// Every gauge formats its value on every frame.
const speed = findUnit('speed', 'kmh');
const pace = findUnit('speed', 'minkm');
const heading = findUnit('heading', 'deg');
const values = Array.from({ length: 1000 }, (_, i) => i * 0.0371);

describe('formatting 1,000 values', () => {
  bench('speed in km/h, 1 decimal', () => {
    for (const v of values) formatValue(toDisplayUnit(v, speed), speed, 1);
  });
  bench('pace in min/km', () => {
    for (const v of values) formatValue(toDisplayUnit(v, pace), pace, 0);
  });
  bench('heading wrapped to 360', () => {
    for (const v of values) formatValue(v * 20, heading, 0);
  });
  bench('lap times', () => {
    for (const v of values) formatLapTime(v * 100, 3);
  });
});
