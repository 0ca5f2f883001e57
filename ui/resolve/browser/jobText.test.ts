import { describe, expect, it } from 'vitest';
import {
  INVALID_LAYER_DIMENSIONS, INVALID_LAYER_PATH, INVALID_PLACEMENT, INVALID_SETTINGS, OUTSIDE_SHARED_FOLDER, buildJobText,
} from './jobText';

const FOLDER = '/directory/4b1c';
const layer = (over: Partial<{ path: string; name: string; x: number; y: number; w: number; h: number }> = {}) => ({
  path: `${FOLDER}/Tessaloom-Resolve/ab-01-Speed.mov`, name: 'Speed', x: 0.1, y: 0.25, w: 0.5, h: 1, ...over,
});
type Args = Parameters<typeof buildJobText>;
const args = (over: Partial<Record<'layers' | 'mode' | 'position' | 'w' | 'h' | 'frame', unknown>> = {}): Args => [
  'job-1', FOLDER, (over.layers ?? [layer()]) as Args[2], (over.mode ?? 'separate') as string, (over.position ?? 'playhead') as string,
  (over.w ?? 1920) as number, (over.h ?? 1080) as number, 'send\t1', over.frame as number | null | undefined,
];

describe('buildJobText', () => {
  it('writes the lines in order, relative paths, one-line values and the completion line', () => {
    const text = buildJobText('id\r\n1', FOLDER, [layer({ name: 'Heart\trate\nbpm', path: `${FOLDER}/Tessaloom-Resolve/a%20b/c%C3%A9.mov` })],
      'separate', 'playhead', 1920, 1080, 'send\t1', 5000);
    expect(text).toBe([
      'id=id  1', 'mode=separate', 'position=playhead', 'send=send 1', 'relative=1', 'exportWidth=1920', 'exportHeight=1080',
      'recordFrame=5000', 'layer=Tessaloom-Resolve/a b/cé.mov\tHeart rate bpm\t0.1\t0.25\t0.5\t1', 'complete=1', '',
    ].join('\n'));
  });

  it('leaves the record frame out when none is given, and writes 0', () => {
    expect(buildJobText(...args())).not.toContain('recordFrame');
    expect(buildJobText(...args({ frame: null }))).not.toContain('recordFrame');
    expect(buildJobText(...args({ frame: 0 }))).toContain('\nrecordFrame=0\n');
  });

  it.each([
    ['no layers', { layers: [] }, INVALID_SETTINGS],
    ['a zero width', { w: 0 }, INVALID_SETTINGS],
    ['a height that is not a number', { h: NaN }, INVALID_SETTINGS],
    ['an endless width', { w: Infinity }, INVALID_SETTINGS],
    ['a fractional record frame', { frame: 1.5 }, INVALID_SETTINGS],
    ['an unsafe record frame', { frame: 2 ** 53 }, INVALID_SETTINGS],
    ['settings are checked before placement', { w: -1, mode: 'stacked' }, INVALID_SETTINGS],
    ['another mode', { mode: 'stacked' }, INVALID_PLACEMENT],
    ['another position', { position: 'end' }, INVALID_PLACEMENT],
    ['a layer outside the shared folder', { layers: [layer({ path: '/directory/other/Tessaloom-Resolve/a.mov' })] }, OUTSIDE_SHARED_FOLDER],
    ['a layer beside the layers folder', { layers: [layer({ path: `${FOLDER}/a.mov` })] }, OUTSIDE_SHARED_FOLDER],
    ['a ".." part', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve/../secret.mov` })] }, INVALID_LAYER_PATH],
    ['an encoded ".." part', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve/%2E%2E/x.mov` })] }, INVALID_LAYER_PATH],
    ['an encoded slash', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve/a%2Fb.mov` })] }, INVALID_LAYER_PATH],
    ['a backslash', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve/a\\b.mov` })] }, INVALID_LAYER_PATH],
    ['a colon', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve/C:x.mov` })] }, INVALID_LAYER_PATH],
    ['an encoded line break', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve/a%0Ab.mov` })] }, INVALID_LAYER_PATH],
    ['an empty part', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve//a.mov` })] }, INVALID_LAYER_PATH],
    ['a bad escape', { layers: [layer({ path: `${FOLDER}/Tessaloom-Resolve/%E0%A4%A.mov` })] }, INVALID_LAYER_PATH],
    ['a zero-width layer', { layers: [layer({ w: 0 })] }, INVALID_LAYER_DIMENSIONS],
    ['a layer position that is not a number', { layers: [layer({ x: NaN })] }, INVALID_LAYER_DIMENSIONS],
  ])('refuses %s', (_, over, message) => {
    expect(() => buildJobText(...args(over))).toThrow(message);
  });
});
