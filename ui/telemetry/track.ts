// The Track as the native side returns it (keys and units as in its JSON).

export type Vec3 = [number | null, number | null, number | null];

export interface Sample {
  t: number;
  lat?: number;
  lon?: number;
  ele?: number;
  speed?: number;
  distance?: number;
  calories?: number;
  steps?: number;
  hr?: number;
  cadence?: number;
  power?: number;
  temp?: number;
  grade?: number;
  accel?: Vec3;
  gyro?: Vec3;
  gforce?: number;
  lean?: number;
  heading?: number;
  lateralG?: number;
  longitudinalG?: number;
  rpm?: number;
  throttle?: number;
  brake?: number;
  gear?: number;
  lapIndex?: number;
  lapTime?: number;
  deltaToBest?: number;
  [extra: `_${string}`]: number | undefined;
}

export interface GeoPoint {
  lat: number;
  lon: number;
}

export interface Gate {
  a: GeoPoint;
  b: GeoPoint;
}

export interface Lap {
  index: number;
  startT: number;
  endT: number;
  duration: number;
  isComplete: boolean;
}

export interface Bounds {
  minLat: number;
  maxLat: number;
  minLon: number;
  maxLon: number;
}

export interface FieldStats {
  field: string;
  min: number | null;
  max: number | null;
  avg: number | null;
}

export type TrackSourceKind = 'gpx' | 'fit' | 'gpmf' | 'vbo' | 'racebox' | 'racechrono' | 'aim' | 'csv' | 'strava';

export interface Track {
  totals?: Record<string, number>;
  name: string;
  source: TrackSourceKind | string;
  startUnix?: number;
  duration: number;
  sampleCount: number;
  bounds?: Bounds;
  availableFields: string[];
  stats: FieldStats[];
  samples: Sample[];
  laps?: Lap[];
  bestLap?: number;
  startFinish?: Gate;
  sport?: string;
}

// A telemetry recording inside a project; video time = offsetSec + track time × stretch.
export interface Source {
  id: string;
  filePath: string;
  track: Track;
  offsetSec: number;
  stretch: number;
  gate?: Gate | null;
  missing?: boolean;
}

// The channels a gauge can show.
export const DISPLAY_CHANNELS = [
  'speed', 'pace', 'distance', 'distanceHome', 'ele', 'elevGain', 'elevLoss', 'grade', 'verticalSpeed',
  'bearing', 'hr', 'calories', 'steps', 'cadence', 'power', 'temp', 'gforce', 'accelLongitudinal',
  'accelLateral', 'accelX', 'accelY', 'accelZ', 'gyroX', 'gyroY', 'gyroZ', 'lean', 'lat', 'lon', 'time',
  'heading', 'rpm', 'throttle', 'brake', 'gear', 'lapTime', 'lapIndex', 'deltaToBest',
] as const;

export type DisplayChannel = (typeof DISPLAY_CHANNELS)[number];
// Series are also asked of raw sample channels and extras ("_camera_temp").
export type ChannelKey = DisplayChannel | 'lateralG' | 'longitudinalG' | `_${string}`;
