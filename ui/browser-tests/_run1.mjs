import { chromium } from 'playwright-core';
import { browserExportTests } from './browserExport.mjs';
const context = await chromium.launchPersistentContext('/tmp/i24b/prof-' + Date.now(), { executablePath: '/usr/bin/chromium', headless: true, acceptDownloads: true,
  args: ['--headless','--no-sandbox','--disable-gpu','--disable-background-networking','--disable-component-update','--disable-sync','--no-first-run','--disable-quic'] });
const only = process.env.ONLY;
await browserExportTests({ context, expectEqual: (a, e, w) => { if (JSON.stringify(a) !== JSON.stringify(e)) throw new Error(`${w}: expected ${JSON.stringify(e)}, got ${JSON.stringify(a)}`); },
  test: async (name, body) => { if (only && !name.includes(only)) return; const t = Date.now(); try { await body(); console.log('ok', name, Date.now() - t); } catch (e) { console.log('FAIL', name, e.message); } } });
await context.close();
