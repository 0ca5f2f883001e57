// Frame pixels per pixel of the 1080-pixel reference frame, shared by the
// gauge renderers and the map tiles. Set before each gauge is drawn.
let scale = 1;

export function pixelScale(): number {
  return scale;
}

export function setPixelScale(next: number): void {
  scale = Number.isFinite(next) && next > 0 ? next : 1;
}
