// Compares a drawn sheet with its committed reference image. References are
// written only when UPDATE_REFERENCES=1 asks for it; look at them before
// committing. A mismatch leaves the drawn sheet and a diff image in build/.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import pixelmatch from 'pixelmatch';
import { PNG } from 'pngjs';

const here = dirname(fileURLToPath(import.meta.url));
export const REFERENCES = join(here, 'references');
const repoRoot = resolve(here, '..', '..');
export const DIFFS = join(repoRoot, 'build', 'browser-tests');

// Colour distance per pixel (pixelmatch's YIQ threshold); antialiased edge
// pixels are not counted. A gauge missing, moved or drawn at another angle
// changes far more than a cell's allowance; text rasterised a little
// differently does not.
const THRESHOLD = 0.1;
const CELL_ALLOWANCE = 0.002;

function crop(png, c) {
  const out = new PNG({ width: c.w, height: c.h });
  PNG.bitblt(png, out, c.x, c.y, c.w, c.h, 0, 0);
  return out.data;
}

// cells: [{ name, x, y, w, h }] in sheet pixels, covering the sheet.
export function compareWithReference(name, pngBytes, cells) {
  const reference = join(REFERENCES, `${name}.png`);
  if (process.env.UPDATE_REFERENCES === '1') {
    mkdirSync(REFERENCES, { recursive: true });
    writeFileSync(reference, pngBytes);
    return { written: relative(repoRoot, reference) };
  }
  if (!existsSync(reference)) {
    throw new Error(`no reference image ${relative(repoRoot, reference)}; draw it with UPDATE_REFERENCES=1 and look at it`);
  }
  const want = PNG.sync.read(readFileSync(reference));
  const got = PNG.sync.read(pngBytes);
  const fail = (why) => {
    mkdirSync(DIFFS, { recursive: true });
    const drawn = join(DIFFS, `${name}.drawn.png`);
    writeFileSync(drawn, pngBytes);
    let diffNote = '';
    if (want.width === got.width && want.height === got.height) {
      const diff = new PNG({ width: got.width, height: got.height });
      pixelmatch(want.data, got.data, diff.data, got.width, got.height, { threshold: THRESHOLD });
      const diffPath = join(DIFFS, `${name}.diff.png`);
      writeFileSync(diffPath, PNG.sync.write(diff));
      diffNote = `, diff ${diffPath}`;
    }
    throw new Error(`${name}: ${why} (drawn ${drawn}${diffNote}; reference ${reference})`);
  };
  if (want.width !== got.width || want.height !== got.height) {
    fail(`drawn ${got.width}x${got.height}, reference ${want.width}x${want.height}`);
  }
  const over = [];
  for (const c of cells) {
    const mismatched = pixelmatch(crop(want, c), crop(got, c), null, c.w, c.h, { threshold: THRESHOLD });
    const allowed = Math.floor(CELL_ALLOWANCE * c.w * c.h);
    if (mismatched > allowed) over.push(`${c.name} ${mismatched} px differ (allowed ${allowed})`);
  }
  if (over.length) fail(over.join('; '));
  return { written: null };
}
