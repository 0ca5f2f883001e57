import { pixelScale } from '../../app/pixelScale';

export { pixelScale, setPixelScale } from '../../app/pixelScale';

// n pixels of the 1080-pixel reference frame, in frame pixels.
export function scalePx(n: number): number {
  return n * pixelScale();
}
