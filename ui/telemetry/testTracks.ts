import type { Sample, Track } from './track';

// Small factories for tests.
export function makeTrack(samples: Sample[], extra: Partial<Track> = {}): Track {
  const fields = new Set<string>();
  for (const s of samples) for (const k of Object.keys(s)) if (k !== 't') fields.add(k);
  return {
    name: 'test',
    source: 'csv',
    duration: samples.length ? samples[samples.length - 1].t - samples[0].t : 0,
    sampleCount: samples.length,
    availableFields: [...fields],
    stats: [],
    samples,
    ...extra,
  };
}

export function series(count: number, step: number, make: (i: number, t: number) => Partial<Sample>): Sample[] {
  return Array.from({ length: count }, (_, i) => ({ t: i * step, ...make(i, i * step) }));
}
