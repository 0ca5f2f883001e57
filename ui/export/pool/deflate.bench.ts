import { bench, describe } from 'vitest';
import { deflateRawSync } from 'node:zlib';
import { deflateSync } from 'fflate';
import { deflateRgbaFast } from './fastDeflate';
const w = 1920, h = 1080; const f = new Uint8Array(w*h*4);
for (let g = 0; g < 10; g++) { const cx = 200 + (g%5)*350, cy = 250 + Math.floor(g/5)*500, r = 140;
  for (let y = cy-r; y < cy+r; y++) for (let x = cx-r; x < cx+r; x++) { const d = Math.hypot(x-cx,y-cy); if (d>r) continue; const i=(y*w+x)*4;
    if (d > r-3) { f[i]=200; f[i+1]=200; f[i+2]=200; f[i+3]=(255*(r-d)/3)|0; } else if (Math.abs(x-cx)<30 && Math.abs(y-cy)<20) { f[i]=255;f[i+1]=255;f[i+2]=255;f[i+3]=(x*y)&255; } else { f[i]=20; f[i+1]=20; f[i+2]=28; f[i+3]=200; } } }
const cs = async () => new Uint8Array(await new Response(new Blob([f]).stream().pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer());
describe('1080p overlay frame, raw DEFLATE', () => {
  bench('own RGBA encoder', () => { deflateRgbaFast(f); }, { iterations: 10 });
  bench('fflate level 1', () => { deflateSync(f, { level: 1 }); }, { iterations: 10 });
  bench('zlib level 1', () => { deflateRawSync(f, { level: 1 }); }, { iterations: 10 });
  bench('CompressionStream', async () => { await cs(); }, { iterations: 10 });
});
