import { describe, expect, it } from 'vitest';
import { jobField, numberOrNull, parseHeartbeat, parseKeyValues } from './keyValues';

const NOW = 1_700_000_000.25;
const beat = (ts: number | string, rest = '') => `ts=${ts}\nversion=5\nowner=1-ab\n${rest}`;
const FULL = 'project=Race day\ntimeline=Main edit\nfps=29.97\nwidth=1920\nheight=1080\nvideoTracks=2\nstartFrame=86400\nhasTimeline=1\n';

describe('parseHeartbeat', () => {
  it.each([
    ['7 s old', beat(NOW - 7), false, 7],
    ['6 s old', beat(NOW - 6), true, 6],
    ['3 s ahead', beat(NOW + 3), true, -3],
    ['4 s ahead', beat(NOW + 4), false, -4],
    ['a fraction past the limit', beat(NOW - 6.01), false, 6.01],
  ])('a heartbeat %s', (_, text, running, age) => {
    const status = parseHeartbeat(text, NOW);
    expect(status.running).toBe(running);
    expect(status.ageSecs).toBeCloseTo(age, 6);
  });

  it.each([
    ['no file', ''],
    ['no ts', 'version=5\n'],
    ['a ts that is not a number', beat('soon')],
    ['an empty ts', beat('  ')],
  ])('%s means not running, without an age', (_, text) => {
    expect(parseHeartbeat(text, NOW)).toMatchObject({ running: false, ageSecs: null });
  });

  it('reads a full heartbeat with CR LF line ends', () => {
    const text = beat(NOW - 1, FULL).replace(/\n/g, '\r\n');
    expect(parseHeartbeat(text, NOW)).toEqual({
      running: true, project: 'Race day', timeline: 'Main edit', fps: 29.97, width: 1920, height: 1080, videoTracks: 2,
      startFrame: 86400, ageSecs: 1, version: '5',
    });
  });

  it('a bridge with no project open is running with every other field absent', () => {
    expect(parseHeartbeat(beat(NOW), NOW)).toEqual({
      running: true, project: null, timeline: null, fps: null, width: null, height: null, videoTracks: null, startFrame: null,
      ageSecs: 0, version: '5',
    });
  });

  it('takes the later of two lines, keeps names as they stand and empties as absent', () => {
    const status = parseHeartbeat(`${beat(NOW)}project= Two  \nproject=\ntimeline=A=B\nfps=\nwidth=wide\n`, NOW);
    expect(status).toMatchObject({ project: null, timeline: 'A=B', fps: null, width: null });
    expect(parseHeartbeat(`${beat(NOW)}project= Two  \n`, NOW).project).toBe(' Two  ');
  });
});

describe('the small readers', () => {
  it.each([
    [' 12.5 ', 12.5], ['-3', -3], ['', null], ['   ', null], ['nan', null], ['Infinity', null], ['12px', null], [undefined, null],
  ])('numberOrNull(%j) is %j', (text, value) => {
    expect(numberOrNull(text)).toBe(value);
  });

  it('parseKeyValues splits at the first "=", skips lines without one and lets later keys win', () => {
    const kv = parseKeyValues('a=1\r\nnoise\nb=x=y\na=2\n__proto__=p\n=empty key\n');
    expect(Object.entries(kv)).toEqual([['a', '2'], ['b', 'x=y'], ['__proto__', 'p'], ['', 'empty key']]);
    expect(Object.getPrototypeOf(kv)).toBeNull();
  });

  it('jobField keeps a value on its line and in its field', () => {
    expect(jobField('a\tb\r\nc\0d')).toBe('a b  c d');
  });
});
