// The application's fonts for drawing in Node, so measured and drawn texts
// match the web views'.
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { GlobalFonts } from '@napi-rs/canvas';

let registered = false;

export function registerAppFonts(): void {
  if (registered) return;
  const require = createRequire(import.meta.url);
  const inter = dirname(require.resolve('@fontsource-variable/inter/package.json'));
  for (const subset of ['latin', 'latin-ext']) {
    GlobalFonts.registerFromPath(join(inter, 'files', `inter-${subset}-wght-normal.woff2`), 'Inter Variable');
  }
  registered = true;
}
