// The built-in example activity every preview draws, so each gauge kind shows
// moving data before the user has loaded a file.
import type { Source } from '../../app/store/projectModel';
import { setPlaceFallback } from '../../telemetry/places';
import type { Lap, Sample, Track } from '../../telemetry/track';

export const PREVIEW_SECONDS = 150;
export const PREVIEW_DURATION = 149;
export const PREVIEW_REST_TIME = PREVIEW_DURATION * 0.6;
export const PREVIEW_ASPECT = 1.6;
export const PREVIEW_MARGIN = 0.12;
export const PREVIEW_CYCLE_SEC = 1.4;
export const PREVIEW_FADE_SEC = 0.28;
export const PREVIEW_FRAME_MS = 1000 / 30;
export const PREVIEW_PLACE_LABEL = 'Mulholland Dr · Hollywood Hills';
export const TAU = Math.PI * 2;

const PREVIEW_LAPS: readonly Lap[] = [
  { index: 0, startT: 0, endT: 12, duration: 12, isComplete: false },
  { index: 1, startT: 12, endT: 54, duration: 42, isComplete: true },
  { index: 2, startT: 54, endT: 95, duration: 41, isComplete: true },
  { index: 3, startT: 95, endT: 137, duration: 42, isComplete: true },
  { index: 4, startT: 137, endT: 149, duration: 12, isComplete: false },
];

const AVAILABLE_FIELDS = [
  'lat', 'lon', 'ele', 'speed', 'distance', 'calories', 'steps', 'hr', 'cadence', 'power', 'temp', 'grade', 'gforce',
  'lean', 'accel', 'gyro', 'lapIndex', 'lapTime', 'deltaToBest',
];

export function previewLapFields(t: number): Pick<Sample, 'lapIndex' | 'lapTime' | 'deltaToBest'> {
  const lap = PREVIEW_LAPS.find((l) => t >= l.startT && t < l.endT) ?? PREVIEW_LAPS[PREVIEW_LAPS.length - 1];
  const lapTime = t - lap.startT;
  return lap.index > 0
    ? { lapIndex: lap.index, lapTime, deltaToBest: 0.9 * Math.sin((lapTime / 41) * TAU * 1.3) }
    : { lapIndex: lap.index, lapTime };
}

function buildPreviewTrack(): Track {
  const samples: Sample[] = [];
  let distance = 0;
  for (let i = 0; i < PREVIEW_SECONDS; i++) {
    const m = i / PREVIEW_SECONDS;
    const a = TAU * m;
    const speed = 9 + 5 * Math.sin(2 * a) + 2 * Math.sin(9 * a);
    distance += Math.max(0, speed);
    samples.push({
      t: i,
      lat: 34.118 + 0.01 * Math.sin(3 * a) + 0.012 * m,
      lon: -118.351 + 0.01 * Math.cos(3 * a) + 0.016 * m,
      ele: 420 + 130 * Math.sin(1.5 * a) + 16 * Math.sin(11 * a),
      speed,
      distance,
      hr: 150 + 24 * Math.sin(3 * a + 0.5),
      cadence: 86 + 12 * Math.sin(3.5 * a),
      power: 250 + 95 * Math.sin(2.5 * a),
      temp: 20 + 3.5 * Math.sin(a),
      grade: 7 * Math.sin(2 * a + 1),
      gforce: 0.35 + 0.55 * Math.abs(Math.sin(5 * a)),
      lean: 30 * Math.sin(4 * a),
      calories: 0.12 * i,
      steps: 2 * i,
      accel: [5 * Math.sin(4 * a), 3 * Math.sin(2.5 * a), 9.8],
      gyro: [0, 0, 0.4 * Math.sin(4 * a)],
      ...previewLapFields(i),
    });
  }
  const track: Track = {
    name: 'Example',
    source: 'gpx',
    startUnix: 1704103200,
    duration: PREVIEW_DURATION,
    sampleCount: PREVIEW_SECONDS,
    availableFields: [...AVAILABLE_FIELDS],
    stats: [],
    samples,
    laps: PREVIEW_LAPS.map((l) => ({ ...l })),
    bestLap: 2,
  };
  setPlaceFallback(track, PREVIEW_PLACE_LABEL);
  return track;
}

let built: { track: Track; source: Source } | null = null;

function preview(): { track: Track; source: Source } {
  if (!built) {
    const track = buildPreviewTrack();
    built = { track, source: { id: '__preview__', filePath: '', track, offsetSec: 0, stretch: 1 } };
  }
  return built;
}

export const previewTrack = (): Track => preview().track;
export const previewSource = (): Source => preview().source;
