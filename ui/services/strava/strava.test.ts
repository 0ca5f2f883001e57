// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  (window as unknown as { __TESSALOOM_NATIVE__: object }).__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app' };
});

import { NO_RECORDED_DATA, bestOverlap, decodePolyline, parseStravaInput, streamsToTrack } from './stravaTrack';
import { StravaError, fetchStravaTrack, stravaRequest } from './stravaApi';

afterEach(() => vi.unstubAllGlobals());

describe('streamsToTrack', () => {
  const streams = {
    time: [12, 13, 14],
    latlng: [[45, 7], [91, 10], [45.1, 7.2]],
    cadence: [85, 86, NaN],
    heartrate: [120, null, 130],
  };

  it.each([['Run', 170], ['Ride', 85]])('a %s keeps cadence %i', (sport, cadence) => {
    const track = streamsToTrack({ name: 'x', sport_type: sport, start_date: '2024-05-01T10:00:00Z' }, streams);
    expect(track.samples[0].cadence).toBe(cadence);
  });

  it('starts at 0, shifts startUnix, drops bad positions and non-numbers', () => {
    const track = streamsToTrack({ name: 'Morning', sport_type: 'Hike', start_date: '2024-05-01T10:00:00Z' }, streams);
    expect(track.samples.map((s) => s.t)).toEqual([0, 1, 2]);
    expect(track.startUnix).toBe(Date.parse('2024-05-01T10:00:00Z') / 1000 + 12);
    expect(track.samples[1]).toEqual({ t: 1, cadence: 172 });
    expect(track.bounds).toEqual({ minLat: 45, maxLat: 45.1, minLon: 7, maxLon: 7.2 });
    expect(track).toMatchObject({ source: 'strava', sport: 'hiking', duration: 2, sampleCount: 3, availableFields: ['lat', 'lon', 'hr', 'cadence'] });
    expect(track.stats.find((s) => s.field === 'hr')).toEqual({ field: 'hr', min: 120, max: 130, avg: 125 });
  });

  it('refuses one-entry streams and leaves startUnix out for an unreadable date', () => {
    expect(() => streamsToTrack({}, { time: [0] })).toThrow(NO_RECORDED_DATA);
    expect(streamsToTrack({ start_date: 'soon' }, { time: [0, NaN, 1] })).not.toHaveProperty('startUnix');
  });
});

describe('links and polylines', () => {
  it('decodes the published example exactly', () => {
    expect(decodePolyline('_p~iF~ps|U_ulLnnqC_mqNvxq`@')).toEqual([[38.5, -120.2], [40.7, -120.95], [43.252, -126.453]]);
  });

  it.each([
    ['https://www.strava.com/activities/1234567890', { id: '1234567890' }],
    ['strava.com/de-de/activities/12345', { id: '12345' }],
    ['https://www.strava.com/activities/1234', null],
    ['strava.app.link/AbC_-1', { short: 'https://strava.app.link/AbC_-1' }],
    ['https://example.com/activities/123456', null],
  ])('parseStravaInput(%s)', (text, parsed) => expect(parseStravaInput(text)).toEqual(parsed));

  it('picks the activity overlapping the video longest, first on ties', () => {
    const at = (iso: string) => Date.parse(iso) / 1000;
    const video = { start: at('2024-05-01T10:00:00Z'), dur: 600, utc: true };
    const activities = [
      { id: 1, start_date: '2024-05-01T09:55:00Z', elapsed_time: 600 },
      { id: 2, start_date: '2024-05-01T10:02:00Z', elapsed_time: 0, moving_time: 3600 },
      { id: 3, start_date: '2024-05-01T10:02:00Z', elapsed_time: 3600 },
    ];
    expect(bestOverlap(video, activities)?.id).toBe(2);
    expect(bestOverlap(video, [{ start_date: '2024-05-02T10:00:00Z', elapsed_time: 60 }])).toBeNull();
  });
});

describe('the proxy', () => {
  it.each([
    [404, { error: 'not_found' }, "Strava couldn't find that activity."],
    [502, 'gateway', 'Strava request failed (502)'],
    [400, { error: 'odd_code' }, 'Strava request failed (odd_code)'],
  ])('answer %i %j fails with %s', async (status, body, message) => {
    vi.stubGlobal('fetch', async () => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status }));
    const failure = await stravaRequest('/v1/strava/status').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(StravaError);
    expect((failure as Error).message).toBe(message);
  });

  it('shares one pair of requests for the same id and never caches a failure', async () => {
    let fail = true;
    const paths: string[] = [];
    vi.stubGlobal('fetch', async (url: string) => {
      paths.push(url.replace(/^.*__account/, ''));
      if (fail) return new Response(JSON.stringify({ error: 'strava_busy' }), { status: 503 });
      return new Response(JSON.stringify(url.endsWith('/streams')
        ? { streams: { time: [0, 1] } } : { activity: { name: 'Ride', sport_type: 'Ride' } }));
    });
    await expect(fetchStravaTrack('42')).rejects.toThrow('Strava is busy');
    fail = false;
    paths.length = 0;
    const [a, b] = await Promise.all([fetchStravaTrack('42'), fetchStravaTrack(42)]);
    expect(a).toBe(b);
    expect(paths.sort()).toEqual(['/v1/strava/activities/42', '/v1/strava/activities/42/streams']);
  });
});
