// A fake system browser: a desktop entry that handles http and https in the
// test's own XDG folders and follows the URL with curl, as a browser would
// follow the site's redirect to the app's loopback callback.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export function installFakeBrowser(home) {
  const config = join(home, 'config');
  const applications = join(home, 'data', 'applications');
  mkdirSync(config, { recursive: true });
  mkdirSync(applications, { recursive: true });
  const log = join(home, 'browser.log');
  const script = join(home, 'fake-browser.sh');
  writeFileSync(script, [
    '#!/bin/sh',
    `printf 'open %s\\n' "$1" >> '${log}'`,
    `curl -sS -L --max-time 20 "$1" >> '${log}' 2>&1`,
    `printf '\\n' >> '${log}'`,
    '',
  ].join('\n'));
  chmodSync(script, 0o755);
  writeFileSync(join(applications, 'tessaloom-e2e-browser.desktop'), [
    '[Desktop Entry]',
    'Type=Application',
    'Name=E2E browser',
    `Exec=${script} %u`,
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
    'NoDisplay=true',
    '',
  ].join('\n'));
  writeFileSync(join(config, 'mimeapps.list'), [
    '[Default Applications]',
    'x-scheme-handler/http=tessaloom-e2e-browser.desktop',
    'x-scheme-handler/https=tessaloom-e2e-browser.desktop',
    '',
  ].join('\n'));
  return { log: () => (existsSync(log) ? readFileSync(log, 'utf8') : '') };
}
