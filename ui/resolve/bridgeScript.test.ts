import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { BRIDGE_VERSION, BROWSER_BRIDGE_SCRIPT, RESOLVE_BRIDGE_SCRIPT, scriptVersion } from './bridgeScript';

const embedded = fileURLToPath(new URL('../../src/resolve/bridge.lua', import.meta.url));

describe('the carried bridge script', () => {
  it('is the file the desktop application embeds, byte for byte, with CR LF line ends', () => {
    const bytes = readFileSync(embedded);
    expect(Buffer.from(RESOLVE_BRIDGE_SCRIPT, 'utf8').equals(bytes)).toBe(true);
    const lines = RESOLVE_BRIDGE_SCRIPT.split('\n');
    expect(lines.length).toBeGreaterThan(100);
    expect(lines.slice(0, -1).filter((l) => !l.endsWith('\r'))).toEqual([]);
    expect(RESOLVE_BRIDGE_SCRIPT.endsWith('\r\n')).toBe(true);
  });

  it('names its version and is saved for the browser behind the browser-mode line', () => {
    expect(BRIDGE_VERSION).toBe('5');
    expect(BROWSER_BRIDGE_SCRIPT.startsWith('TESSALOOM_BROWSER = true\n\n-- ')).toBe(true);
    expect(BROWSER_BRIDGE_SCRIPT.slice('TESSALOOM_BROWSER = true\n\n'.length)).toBe(RESOLVE_BRIDGE_SCRIPT);
  });

  it.each([
    ['local VERSION = "12"\r\nlocal VERSION = "13"', '12'],
    ['-- no version here', ''],
    ['local VERSION = 5', ''],
  ])('reads the version of %j as %j', (text, version) => {
    expect(scriptVersion(text)).toBe(version);
  });
});
