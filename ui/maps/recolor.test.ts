import { describe, expect, it } from 'vitest';
import { recolorPixels, recolorTile } from './recolor';

const recolor = (rgb: [number, number, number], mode: 'dark' | 'light') => {
  const data = new Uint8ClampedArray([...rgb, 77]);
  recolorPixels(data, mode);
  return [...data];
};

describe('recolorPixels', () => {
  it('follows the dark and light tables', () => {
    const cases: [[number, number, number], 'dark' | 'light', number[]][] = [
      [[255, 200, 150], 'light', [255, 255, 255, 77]], // warm light reads as white
      [[255, 200, 150], 'dark', [46, 48, 52, 77]],
      [[170, 211, 223], 'dark', [12, 14, 18, 77]], // water: bluish
      [[170, 211, 223], 'light', [224, 224, 224, 77]],
      [[0, 0, 0], 'dark', [200, 202, 206, 77]],
      [[0, 0, 0], 'light', [60, 60, 60, 77]],
      [[230, 230, 230], 'light', [236, 236, 236, 77]],
      [[200, 200, 200], 'light', [214, 214, 214, 77]],
      [[100, 100, 100], 'dark', [Math.round(30 + (125 / 225) * 170), Math.round(32 + (125 / 225) * 170), Math.round(36 + (125 / 225) * 170), 77]],
    ];
    for (const [rgb, mode, expected] of cases) expect(recolor(rgb, mode), `${rgb} ${mode}`).toEqual(expected);
  });

  it('recolours a tile through its canvas once', () => {
    const pixels = { data: new Uint8ClampedArray([255, 200, 150, 255, 0, 0, 0, 255]) };
    const calls: string[] = [];
    const ctx = {
      drawImage: () => calls.push('draw'),
      getImageData: () => pixels,
      putImageData: (p: typeof pixels) => calls.push(`put ${[...p.data].join(',')}`),
    };
    const canvas = { getContext: (_kind: string, options: { willReadFrequently: boolean }) => (options.willReadFrequently ? ctx : null) };
    const out = recolorTile({} as CanvasImageSource, 'dark', canvas as unknown as HTMLCanvasElement);
    expect(out).toBe(canvas);
    expect(calls).toEqual(['draw', 'put 46,48,52,255,200,202,206,255']);
  });
});
