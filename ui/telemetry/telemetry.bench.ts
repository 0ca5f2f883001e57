import { bench, describe } from 'vitest';
import { buildResponseGrid } from './response';
import { makeTrack, series } from './testTracks';
import { valueAt } from './valueAt';

// A one-hour ride at 10 Hz.
const ride = makeTrack(series(36_000, 0.1, (i) => ({ speed: 8 + Math.sin(i / 50), heading: (i / 10) % 360, hr: 120 + (i % 30) })));
// A track long enough that its grid hits the one-million-point cap.
const long = makeTrack(series(100_000, 0.5, (i) => ({ speed: 8 + Math.sin(i / 50) })));

describe('telemetry', () => {
  let t = 0;
  bench('valueAt speed, interpolated', () => {
    t = (t + 0.0333) % 3600;
    valueAt(ride, 'speed', t);
  });
  bench('valueAt heading, smoothing 5', () => {
    t = (t + 0.0333) % 3600;
    valueAt(ride, 'heading', t, 5);
  });
  bench(
    'buildResponseGrid, 1,000,000 points, spring',
    () => {
      buildResponseGrid(long, 'speed', { type: 'spring', springFreq: 2, springDamping: 0.7 });
    },
    { iterations: 5 },
  );
});
