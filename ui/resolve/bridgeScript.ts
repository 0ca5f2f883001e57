// The bridge script the browser editor saves into the shared folder: the very
// file the desktop application embeds and installs, bytes and CR LF line ends
// unchanged, so both installs run the same script version.
import script from '../../src/resolve/bridge.lua?raw';

export const RESOLVE_BRIDGE_SCRIPT: string = script;

export function scriptVersion(text: string): string {
  const at = text.indexOf('local VERSION = ');
  if (at < 0) return '';
  const found = /^"([^"]*)"/.exec(text.slice(at + 'local VERSION = '.length));
  return found ? found[1] : '';
}

export const BRIDGE_VERSION = scriptVersion(RESOLVE_BRIDGE_SCRIPT);
export const BROWSER_BRIDGE_FILE = 'Tessaloom-Browser.lua';
export const BROWSER_BRIDGE_SCRIPT = `TESSALOOM_BROWSER = true\n\n${RESOLVE_BRIDGE_SCRIPT}`;
export const RESOLVE_FOLDER_KEY = 'resolve:folder';
export const LAYERS_FOLDER = 'Tessaloom-Resolve';
