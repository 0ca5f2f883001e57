// @vitest-environment happy-dom
import { bench, describe } from 'vitest';
import { streamsToTrack } from './strava/stravaTrack';
import { ANALYTICS_QUEUE_KEY, reloadAnalyticsForTests, trackEvent } from './analytics';

const n = 36_000;
const streams = {
  time: Array.from({ length: n }, (_, i) => i),
  latlng: Array.from({ length: n }, (_, i) => [45 + i * 1e-5, 7 + i * 1e-5]),
  altitude: Array.from({ length: n }, (_, i) => 200 + Math.sin(i / 100) * 20),
  velocity_smooth: Array.from({ length: n }, () => 8.5),
  distance: Array.from({ length: n }, (_, i) => i * 8.5),
  heartrate: Array.from({ length: n }, () => 140),
  cadence: Array.from({ length: n }, () => 85),
  watts: Array.from({ length: n }, () => 220),
};

describe('strava', () => {
  bench('streamsToTrack, 36,000 samples', () => {
    streamsToTrack({ name: 'Ride', sport_type: 'Ride', start_date: '2024-05-01T10:00:00Z' }, streams);
  });
});

describe('usage events', () => {
  localStorage.setItem(ANALYTICS_QUEUE_KEY, JSON.stringify(Array.from({ length: 500 }, (_, i) => ({ name: `e${i}`, ts: 0, props: { a: i } }))));
  localStorage.setItem('overlay.analyticsOff', '');
  bench('trackEvent with 500 queued', () => {
    trackEvent('gauge_added', { kind: 'speed' });
  }, { setup: () => reloadAnalyticsForTests() });
});
