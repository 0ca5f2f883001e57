// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ANALYTICS_OFF_KEY, ANALYTICS_QUEUE_KEY, analyticsQueueForTests, durationBucket, errorClass, flushEvents,
  reloadAnalyticsForTests, trackEvent, trackExport,
} from './analytics';

let answer: () => Promise<Response>;
const sent: { events: { name: string }[] }[] = [];

beforeEach(() => {
  localStorage.clear();
  reloadAnalyticsForTests();
  sent.length = 0;
  answer = async () => new Response(null, { status: 204 });
  vi.stubGlobal('fetch', vi.fn(async (_url: string, init: RequestInit) => {
    sent.push(JSON.parse(init.body as string));
    return answer();
  }));
});
afterEach(() => vi.unstubAllGlobals());

const names = () => analyticsQueueForTests().map((e) => e.name);

describe('the event queue', () => {
  it('flushes at the 50th event; the 51st waits for the next flush', async () => {
    let release!: () => void;
    answer = () => new Promise((resolve) => { release = () => resolve(new Response(null, { status: 204 })); });
    for (let i = 0; i < 50; i++) trackEvent(`e${i}`);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    trackEvent('e50');
    expect(sent).toHaveLength(1);
    expect(sent[0].events).toHaveLength(50);
    release();
    await vi.waitFor(() => expect(names()).toEqual(['e50']));
    expect(JSON.parse(localStorage.getItem(ANALYTICS_QUEUE_KEY)!)).toHaveLength(1);
  });

  it('keeps only the newest 500 stored events', () => {
    localStorage.setItem(ANALYTICS_QUEUE_KEY, JSON.stringify(Array.from({ length: 520 }, (_, i) => ({ name: `e${i}`, ts: 0, props: {} }))));
    reloadAnalyticsForTests();
    expect(names()).toHaveLength(500);
    expect(names()[0]).toBe('e20');
  });

  it.each([[429, true], [503, true], [400, false]])('an answer %i keeps the batch: %s', async (status, kept) => {
    answer = async () => new Response(null, { status });
    localStorage.setItem(ANALYTICS_QUEUE_KEY, JSON.stringify([{ name: 'a', ts: 0, props: {} }]));
    reloadAnalyticsForTests();
    await flushEvents();
    expect(names()).toEqual(kept ? ['a'] : []);
  });

  it('removes exactly the events sent when the cap dropped some of them meanwhile', async () => {
    let release!: () => void;
    answer = () => new Promise((resolve) => { release = () => resolve(new Response(null, { status: 204 })); });
    localStorage.setItem(ANALYTICS_QUEUE_KEY, JSON.stringify(Array.from({ length: 490 }, (_, i) => ({ name: `old${i}`, ts: 0, props: {} }))));
    reloadAnalyticsForTests();
    const flush = flushEvents();
    for (let i = 0; i < 20; i++) trackEvent(`new${i}`);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    release();
    await flush;
    // old0..old9 fell to the cap, old10..old49 were sent: nothing unsent is lost.
    expect(names()).toHaveLength(460);
    expect(names()[0]).toBe('old50');
    expect(names().at(-1)).toBe('new19');
  });

  it('stores and sends nothing when opted out', async () => {
    localStorage.setItem(ANALYTICS_OFF_KEY, '1');
    trackEvent('a');
    await flushEvents();
    expect(names()).toEqual([]);
    expect(sent).toHaveLength(0);
  });
});

describe('event properties', () => {
  it.each([[59, '<1m'], [600, '10-30m'], [10_800, '3h+'], [3599, '30-60m']])('durationBucket(%i) is %s', (s, bucket) => {
    expect(durationBucket(s)).toBe(bucket);
  });

  it.each([
    ['No space left on device', 'disk_full'],
    ['ffmpeg ran out of memory', 'ffmpeg'],
    ['EACCES: permission denied', 'permission'],
    ['something else', 'other'],
  ])('errorClass(%s) is %s', (text, cls) => expect(errorClass(new Error(text))).toBe(cls));

  it('records a cancelled export without an error and a failed one with its class', async () => {
    await trackExport({ format: 'mp4' }, async () => ({ cancelled: true }));
    await expect(trackExport({ format: 'mp4' }, async () => {
      throw new Error('disk full');
    })).rejects.toThrow('disk full');
    const events = analyticsQueueForTests();
    expect(events.map((e) => e.name)).toEqual(['export_started', 'export', 'export_started', 'export']);
    expect(events[1].props).toMatchObject({ format: 'mp4', outcome: 'cancelled' });
    expect(events[1].props).not.toHaveProperty('error');
    expect(events[3].props).toMatchObject({ outcome: 'error', error: 'disk_full' });
  });
});
