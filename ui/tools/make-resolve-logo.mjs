// Draws the neutral grey mark shown beside the Resolve setup link: three
// stacked rounded bars (tracks) in a rounded square, 256 × 256 with alpha.
//   node tools/make-resolve-logo.mjs public/davinci-resolve.png
import { writeFileSync } from 'node:fs';
import { PNG } from 'pngjs';

const SIZE = 256;
const SAMPLES = 4;

// Signed distance to a rounded rectangle centred at (cx, cy).
function roundedBox(x, y, cx, cy, hw, hh, r) {
  const qx = Math.abs(x - cx) - hw + r;
  const qy = Math.abs(y - cy) - hh + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

const bars = [{ cy: 84, hw: 76 }, { cy: 128, hw: 60 }, { cy: 172, hw: 44 }];

// [grey level, coverage] of one sample point: an outlined tile, bars inside.
function sample(x, y) {
  const tile = roundedBox(x, y, 128, 128, 120, 120, 44);
  if (tile > 0) return [0, 0];
  if (bars.some((b) => roundedBox(x, y, 128, b.cy, b.hw, 14, 14) <= 0)) return [0xd0, 1];
  if (tile > -10) return [0x9a, 1];
  return [0x5c, 0.55];
}

const png = new PNG({ width: SIZE, height: SIZE });
for (let py = 0; py < SIZE; py++) {
  for (let px = 0; px < SIZE; px++) {
    let grey = 0;
    let alpha = 0;
    for (let sy = 0; sy < SAMPLES; sy++) {
      for (let sx = 0; sx < SAMPLES; sx++) {
        const [g, a] = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES);
        grey += g * a;
        alpha += a;
      }
    }
    const i = (py * SIZE + px) * 4;
    const level = alpha ? Math.round(grey / alpha) : 0;
    png.data[i] = png.data[i + 1] = png.data[i + 2] = level;
    png.data[i + 3] = Math.round((alpha / (SAMPLES * SAMPLES)) * 255);
  }
}
writeFileSync(process.argv[2] ?? 'public/davinci-resolve.png', PNG.sync.write(png));
