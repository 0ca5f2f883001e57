// The renderer's current scale: frame pixels per pixel of the 1080-line
// reference frame. The gauge renderer sets it for every frame it draws; the
// map layer reads it so that a zoom does not depend on the output size.

let current = 1;

export function pixelScale(): number {
  return current;
}

export function setPixelScale(scale: number): void {
  current = Number.isFinite(scale) && scale > 0 ? scale : 1;
}
